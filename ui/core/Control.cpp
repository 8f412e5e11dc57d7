// The control base: data, tree operations, events and layout.
#include "ui/core/Control.h"

#include "ui/core/DestroyWatch.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

#include <cmath>

namespace VexaUI {

// A new control counts as needing layout until Arrange runs on it under a manager.
CControlUI::CControlUI()
    : m_pManager(nullptr),
      m_pParent(nullptr),
      m_pCover(nullptr),
      m_bUpdateNeeded(true),
      m_bMenuUsed(false),
      m_rcItem{0, 0, 0, 0},
      m_rcPadding{0, 0, 0, 0},
      m_cXY{0, 0},
      m_cxyFixed{0, 0},
      m_cxyMin{0, 0},
      m_cxyMax{9999, 9999},
      m_bVisible(true),
      m_bInternVisible(true),
      m_bEnabled(true),
      m_bMouseEnabled(true),
      m_bKeyboardEnabled(true),
      m_bFocused(false),
      m_bFloat(false),
      m_piFloatPercent{0, 0, 0, 0},
      m_bSetPos(false),
      m_chShortcut(L'\0'),
      m_pTag(0),
      m_dwBackColor(0),
      m_dwBackColor2(0),
      m_dwBackColor3(0),
      m_dwBorderColor(0),
      m_dwFocusBorderColor(0),
      m_bColorHSL(false),
      m_nBorderStyle(PS_SOLID),
      m_nTooltipWidth(300),
      m_cxyBorderRound{0, 0},
      m_rcPaint{0, 0, 0, 0},
      m_rcBorderSize{0, 0, 0, 0},
      m_mCustomAttrHash(83),
      m_bAutoCalcWidth(false),
      m_bAutoCalcHeight(false),
      m_pDestroyedFlag(nullptr)
{
}

// Ends in delete, so the control must come from new, and a caller must not touch it after this
// returns.
void CControlUI::Destroy()
{
    if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
    delete this;
}

// The order matters here. Watches learn of the end first, then the cover goes, and DestroyHandlers
// still find m_pManager set. Derived parts are already destroyed by then, so virtual calls a
// handler makes on the control reach the versions of this class.
CControlUI::~CControlUI()
{
    if (m_pDestroyedFlag) *m_pDestroyedFlag = true;
    if (m_pCover) {
        // The member is cleared before the cover is destroyed, so code that runs during its
        // destruction finds no cover here instead of a dying one.
        CControlUI* cover = m_pCover;
        m_pCover = nullptr;
        cover->Destroy();
    }
    RemoveAllCustomAttributes();
    if (DestroyHandlers.HasHandlers()) DestroyHandlers(this);
    if (m_pManager) m_pManager->ForgetControl(this);
}

CUIString CControlUI::GetName() const
{
    return m_sName;
}

void CControlUI::SetName(LPCWSTR pstrName)
{
    if (m_sName == pstrName) return;
    // The manager re-keys its name table and then sets the name through this
    // operation again; by then the table already maps the new name to us.
    // A control outside the window's tree (a tree still being built, or
    // built and never attached) only keeps the name: an entry for it would
    // outlive it when it is destroyed unattached.
    if (m_pManager && m_pManager->IsInTree(this) && m_pManager->FindControlByName(pstrName) != this) {
        m_pManager->RenameControl(this, pstrName);
        return;
    }
    m_sName = pstrName;
}

LPCWSTR CControlUI::GetTypeName() const
{
    return L"Control";
}

// The comparison is exact and case-sensitive, and a null name gives null. The result is an untyped
// pointer to a CControlUI, so cast it back to that type.
void* CControlUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Control") == 0) return this;
    return nullptr;
}

UINT CControlUI::GetInputFlags()
{
    return 0;
}

bool CControlUI::IsWantTab()
{
    return false;
}

HWND CControlUI::GetHostWindow() const
{
    return nullptr;
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

CWindowManagerUI* CControlUI::GetManager() const
{
    return m_pManager;
}

// The cover is bound before this control's own members change, so while the cover's Init runs,
// this control still has its former manager and parent. A control bound without a parent gets no
// Init call from here.
void CControlUI::SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    if (m_pCover) m_pCover->SetManager(pManager, this, bInit);
    m_pManager = pManager;
    m_pParent = pParent;
    if (bInit && m_pParent) Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_pParent;
}

CControlUI* CControlUI::GetCover() const
{
    return m_pCover;
}

void CControlUI::SetCover(CControlUI* pControl)
{
    // Without this check, setting the current cover again would destroy it on the next line and
    // then keep the dangling pointer.
    if (pControl == m_pCover) return;
    if (m_pCover) m_pCover->Destroy();
    m_pCover = pControl;
    // A null argument just removes the old cover.
    if (!m_pCover) return;
    // The builder sets covers before the tree has a manager: then the cover
    // only gets its parent and is initialised.
    if (m_pManager)
        m_pManager->BindControlTree(m_pCover, this);
    else
        m_pCover->SetManager(nullptr, this, true);
    // A visible owner asks for layout because Arrange is what gives the cover its rectangle. A
    // hidden owner passes its hidden state on instead, since RequestLayout does nothing for a
    // hidden control.
    if (IsVisible())
        RequestLayout();
    else
        m_pCover->SetVisibleByParent(false);
}

CUIString CControlUI::GetText() const
{
    return m_sText;
}

void CControlUI::SetText(LPCWSTR pstrText)
{
    if (m_sText == pstrText) return;
    m_sText = pstrText;
    Invalidate();
}

const RECT& CControlUI::GetPos() const
{
    return m_rcItem;
}

RECT CControlUI::GetRelativePos() const
{
    if (!m_pParent) return RECT{0, 0, 0, 0};
    const RECT& rcParent = m_pParent->GetPos();
    RECT rc = m_rcItem;
    ::OffsetRect(&rc, -rcParent.left, -rcParent.top);
    return rc;
}

RECT CControlUI::GetClientPos() const
{
    return m_rcItem;
}

namespace {

// Clips rc by the item rectangle of every ancestor of control. False when an
// ancestor is hidden (with checkVisible) or nothing is left.
bool ClipByAncestors(const CControlUI* control, RECT& rc, bool checkVisible)
{
    // The walk starts at the parent, so the control's own rectangle is not applied, and a control
    // without a parent leaves rc as it was. For example, a span of 50 to 150 inside a parent that
    // ends at 120 becomes 50 to 120.
    for (CControlUI* p = control->GetParent(); p; p = p->GetParent()) {
        if (checkVisible && !p->IsVisible()) return false;
        RECT rcParent = p->GetPos();
        if (!::IntersectRect(&rc, &rc, &rcParent)) return false;
    }
    return true;
}

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. Both directions of the anchor arithmetic
// in Arrange use it, so that they cancel out exactly.
int Trunc(double v)
{
    return int(std::trunc(v));
}

}  // namespace

// For an ordinary control rc is in the same coordinates as m_rcItem; for a floating one it is
// relative to the parent's top-left corner. Without a manager the call ends once the rectangle is
// stored: no handlers run, and the layout flag stays as it was.
void CControlUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;

    // The old rectangle has to be read before it is overwritten, so that the area the control
    // leaves is repainted too.
    CUIRect invalidateRc = m_rcItem;
    if (::IsRectEmpty(&invalidateRc)) invalidateRc = rc;

    // A floating control that has no parent matches neither branch and keeps its old rectangle.
    if (!m_bFloat) {
        m_rcItem = rc;
    } else if (m_pParent) {
        // Keep the fixed values in step with the anchors so that later layout
        // passes give the same rectangle.
        const RECT& rcParent = m_pParent->GetPos();
        const int W = rcParent.right - rcParent.left;
        const int H = rcParent.bottom - rcParent.top;
        m_rcItem = rc;
        ::OffsetRect(&m_rcItem, rcParent.left, rcParent.top);
        // Example with a parent 200 wide, left and right anchors of 0.5 and rc from 110 to 150:
        // the offset becomes 110 - 100 = 10 and the fixed width 150 - 100 - 10 = 40. The width
        // uses the offset just computed, so the offset must be set first.
        m_cXY.cx = rc.left - Trunc(W * m_piFloatPercent.left);
        m_cXY.cy = rc.top - Trunc(H * m_piFloatPercent.top);
        m_cxyFixed.cx = rc.right - Trunc(W * m_piFloatPercent.right) - m_cXY.cx;
        m_cxyFixed.cy = rc.bottom - Trunc(H * m_piFloatPercent.bottom) - m_cXY.cy;
    }

    if (!m_pManager) return;

    // m_bSetPos keeps a handler that arranges this control again from starting the handlers a
    // second time; the nested call still does the rest of its work.
    if (!m_bSetPos && SizeHandlers.HasHandlers()) {
        // A size handler may destroy the control: nothing of it is touched then.
        CDestroyWatch watch(this);
        m_bSetPos = true;
        SizeHandlers(this);
        if (watch.Destroyed()) return;
        m_bSetPos = false;
    }
    m_bUpdateNeeded = false;

    if (bNeedInvalidate && IsVisible()) {
        invalidateRc.Join(m_rcItem);
        if (!ClipByAncestors(this, invalidateRc, true)) return;
        m_pManager->Invalidate(invalidateRc);
    }

    if (m_pCover && m_pCover->IsVisible()) {
        if (!m_pCover->IsFloat()) {
            // The cover starts at the owner's top-left corner with the owner's size, held within
            // its own limits. An owner 300 wide with a cover whose maximum is 200 gives a cover
            // 200 wide.
            int cx = rc.right - rc.left;
            int cy = rc.bottom - rc.top;
            if (cx < m_pCover->GetMinWidth()) cx = m_pCover->GetMinWidth();
            if (cx > m_pCover->GetMaxWidth()) cx = m_pCover->GetMaxWidth();
            if (cy < m_pCover->GetMinHeight()) cy = m_pCover->GetMinHeight();
            if (cy > m_pCover->GetMaxHeight()) cy = m_pCover->GetMaxHeight();
            m_pCover->Arrange(RECT{rc.left, rc.top, rc.left + cx, rc.top + cy}, false);
        } else {
            const int W = m_rcItem.right - m_rcItem.left;
            const int H = m_rcItem.bottom - m_rcItem.top;
            // This is the reverse of the anchor arithmetic above. With an owner 200 wide, a left
            // anchor of 0.25 and an offset of 5, the left edge is 50 + 5 = 55. The result is
            // relative to the owner, and the cover's own Arrange adds the owner's position.
            // Minimum and maximum sizes are not applied here.
            const TPercentInfo pi = m_pCover->GetFloatPercent();
            const SIZE xy = m_pCover->GetFixedXY();
            const int fw = m_pCover->GetFixedWidth();
            const int fh = m_pCover->GetFixedHeight();
            RECT rcCover;
            rcCover.left = Trunc(W * pi.left) + xy.cx;
            rcCover.top = Trunc(H * pi.top) + xy.cy;
            rcCover.right = Trunc(W * pi.right) + xy.cx + fw;
            rcCover.bottom = Trunc(H * pi.bottom) + xy.cy + fh;
            m_pCover->Arrange(rcCover, false);
        }
    }
}

// Only shifts the rectangle. SizeHandlers do not run, and the offsets, anchors and layout flag of
// the control stay as they are.
void CControlUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CUIRect invalidateRc = m_rcItem;
    ::OffsetRect(&m_rcItem, dx, dy);
    if (bNeedInvalidate && m_pManager && IsVisible()) {
        // Old and new positions are joined into one area: a span of 0 to 10 moved by 5 repaints 0
        // to 15.
        invalidateRc.Join(m_rcItem);
        if (!ClipByAncestors(this, invalidateRc, true)) return;
        m_pManager->Invalidate(invalidateRc);
    }
    if (m_pCover && m_pCover->IsVisible()) m_pCover->Move(dx, dy, false);
}

int CControlUI::GetWidth() const
{
    return m_rcItem.right - m_rcItem.left;
}

int CControlUI::GetHeight() const
{
    return m_rcItem.bottom - m_rcItem.top;
}

int CControlUI::GetX() const
{
    return m_rcItem.left;
}

int CControlUI::GetY() const
{
    return m_rcItem.top;
}

RECT CControlUI::GetPadding() const
{
    return m_rcPadding;
}

void CControlUI::SetPadding(int left, int top, int right, int bottom)
{
    m_rcPadding = RECT{left, top, right, bottom};
    RequestParentLayout();
}

SIZE CControlUI::GetFixedXY() const
{
    return m_cXY;
}

void CControlUI::SetFloatOffset(int x, int y)
{
    m_cXY.cx = x;
    m_cXY.cy = y;
    RequestParentLayout();
}

TPercentInfo CControlUI::GetFloatPercent() const
{
    return m_piFloatPercent;
}

void CControlUI::SetFloatPercent(double left, double top, double right, double bottom)
{
    m_piFloatPercent = TPercentInfo{left, top, right, bottom};
    RequestParentLayout();
}

int CControlUI::GetFixedWidth() const
{
    return m_cxyFixed.cx;
}

void CControlUI::SetFixedWidth(int cx)
{
    if (cx < 0) return;
    m_cxyFixed.cx = cx;
    RequestParentLayout();
}

int CControlUI::GetFixedHeight() const
{
    return m_cxyFixed.cy;
}

// Follows the same rules as SetFixedWidth: a negative value is ignored, and an unchanged one still
// asks for layout.
void CControlUI::SetFixedHeight(int cy)
{
    if (cy < 0) return;
    m_cxyFixed.cy = cy;
    RequestParentLayout();
}

int CControlUI::GetMinWidth() const
{
    return m_cxyMin.cx;
}

// Negative and unchanged values are dropped without a layout request. The minimum may exceed the
// stored maximum; GetMaxWidth settles that conflict.
void CControlUI::SetMinWidth(int cx)
{
    if (cx < 0 || m_cxyMin.cx == cx) return;
    m_cxyMin.cx = cx;
    RequestParentLayout();
}

int CControlUI::GetMaxWidth() const
{
    // With a minimum of 120 and a stored maximum of 100 this answers 120. The stored 100 is kept
    // and counts again once the minimum drops below it.
    return m_cxyMax.cx > m_cxyMin.cx ? m_cxyMax.cx : m_cxyMin.cx;
}

void CControlUI::SetMaxWidth(int cx)
{
    if (cx < 0 || m_cxyMax.cx == cx) return;
    m_cxyMax.cx = cx;
    RequestParentLayout();
}

int CControlUI::GetMinHeight() const
{
    return m_cxyMin.cy;
}

void CControlUI::SetMinHeight(int cy)
{
    if (cy < 0 || m_cxyMin.cy == cy) return;
    m_cxyMin.cy = cy;
    RequestParentLayout();
}

int CControlUI::GetMaxHeight() const
{
    // The minimum wins here as it does for the width, so code that limits a height to this range
    // gets the same result whichever bound it applies first.
    return m_cxyMax.cy > m_cxyMin.cy ? m_cxyMax.cy : m_cxyMin.cy;
}

void CControlUI::SetMaxHeight(int cy)
{
    if (cy < 0 || m_cxyMax.cy == cy) return;
    m_cxyMax.cy = cy;
    RequestParentLayout();
}

CUIString CControlUI::GetToolTip() const
{
    return m_sToolTip;
}

void CControlUI::SetToolTip(LPCWSTR pstrText)
{
    CUIString text(pstrText);
    text.Replace(L"<n>", L"\r\n");
    m_sToolTip = text;
}

void CControlUI::SetToolTipWidth(int nWidth)
{
    m_nTooltipWidth = nWidth;
}

int CControlUI::GetToolTipWidth() const
{
    return m_nTooltipWidth;
}

wchar_t CControlUI::GetShortcut() const
{
    return m_chShortcut;
}

void CControlUI::SetShortcut(wchar_t ch)
{
    m_chShortcut = ch;
}

bool CControlUI::IsContextMenuUsed() const
{
    return m_bMenuUsed;
}

void CControlUI::SetContextMenuUsed(bool bMenuUsed)
{
    m_bMenuUsed = bMenuUsed;
}

const CUIString& CControlUI::GetUserData() const
{
    return m_sUserData;
}

void CControlUI::SetUserData(LPCWSTR pstrText)
{
    m_sUserData = pstrText;
}

UINT_PTR CControlUI::GetTag() const
{
    return m_pTag;
}

void CControlUI::SetTag(UINT_PTR pTag)
{
    m_pTag = pTag;
}

bool CControlUI::IsVisible() const
{
    return m_bVisible && m_bInternVisible;
}

// The layout is requested through the parent because the siblings may have to move, and only when
// the effective visibility changes. A control already hidden by its parent just records its new
// flag. The cover receives the combined state, not this flag alone.
void CControlUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible) return;
    const bool wasVisible = IsVisible();
    m_bVisible = bVisible;
    m_bFocused = false;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocusControl(nullptr);
    if (IsVisible() != wasVisible) RequestParentLayout();
    if (m_pCover) m_pCover->SetVisibleByParent(IsVisible());
}

// Keeps the parent's state apart from the control's own flag, so a control hidden by itself stays
// hidden when its parent is shown again. No layout is requested here; that is left to the caller.
void CControlUI::SetVisibleByParent(bool bVisible)
{
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocusControl(nullptr);
    if (m_pCover) m_pCover->SetVisibleByParent(IsVisible());
}

bool CControlUI::IsEnabled() const
{
    return m_bEnabled;
}

// Only asks for a repaint; the focus and the cover's own enabled state are not changed.
void CControlUI::SetEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool bEnable)
{
    m_bMouseEnabled = bEnable;
}

// A disabled control never takes the keyboard, whatever its own keyboard flag says.
// IsMouseEnabled, by contrast, reports its flag alone.
bool CControlUI::IsKeyboardEnabled() const
{
    return m_bEnabled && m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool bEnable)
{
    m_bKeyboardEnabled = bEnable;
}

bool CControlUI::IsFocused() const
{
    return m_bFocused;
}

// m_bFocused is not set here; it changes when the UIEVENT_SETFOCUS event reaches HandleEvent.
void CControlUI::SetFocus()
{
    if (m_pManager) m_pManager->SetFocusControl(this, false);
}

bool CControlUI::IsFloat() const
{
    return m_bFloat;
}

void CControlUI::SetFloat(bool bFloat)
{
    if (m_bFloat == bFloat) return;
    m_bFloat = bFloat;
    RequestParentLayout();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags)
{
    // Failing any of these tests ends the search for the cover as well, not just for this control.
    if ((uFlags & FindVisible) != 0 && !IsVisible()) return nullptr;
    if ((uFlags & FindEnabled) != 0 && !IsEnabled()) return nullptr;
    // With FindHitTest pData must point at a POINT, because it is read as one here.
    if ((uFlags & FindHitTest) != 0 && !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData))) return nullptr;
    // In this mode Proc acts as a filter: a non-null answer skips this control and its cover, and
    // the caller gets null. After a null answer Proc can be called for the same control again
    // below.
    if ((uFlags & FindUpdateTest) != 0 && Proc(this, pData) != nullptr) return nullptr;

    // In a hit test a control that ignores the mouse is not offered itself, but its cover still
    // is, so the cover can be hit through it.
    const bool offerSelf = (uFlags & FindHitTest) == 0 || m_bMouseEnabled;
    CControlUI* result = nullptr;
    if ((uFlags & FindSelfFirst) != 0 && offerSelf) result = Proc(this, pData);
    // The cover lies over the control, so it is asked first unless FindSelfFirst is given.
    if (!result && m_pCover) result = m_pCover->FindControl(Proc, pData, uFlags);
    if (!result && (uFlags & FindSelfFirst) == 0 && offerSelf) result = Proc(this, pData);
    return result;
}

void CControlUI::Init()
{
    OnInit();
    if (InitHandlers.HasHandlers()) InitHandlers(this);
}

void CControlUI::OnInit() {}

void CControlUI::DispatchEvent(TUIEvent& event)
{
    // An event handler may destroy the control; it then handles nothing.
    CDestroyWatch watch(this);
    if (EventHandlers(&event) && !watch.Destroyed()) HandleEvent(event);
}

// Events not finished here climb to the parent's HandleEvent directly. DispatchEvent is bypassed
// on the way, so the EventHandlers of the ancestors do not see them.
void CControlUI::HandleEvent(TUIEvent& event)
{
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));  // IDC_ARROW
        return;
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (m_pManager) m_pManager->RaiseNotification(this, L"timer", event.wParam, event.lParam, false, true);
        return;
    case UIEVENT_CONTEXTMENU:
        // A control that does not use the context menu lets the event climb, and the first
        // ancestor that reaches this case with the setting on raises the notification in its own
        // name.
        if (IsContextMenuUsed()) {
            if (m_pManager) m_pManager->RaiseNotification(this, L"menu", event.wParam, event.lParam, false, true);
            return;
        }
        break;
    default:
        break;
    }
    if (m_pParent) m_pParent->HandleEvent(event);
}

bool CControlUI::IsAutoCalcWidth() const
{
    return m_bAutoCalcWidth;
}

void CControlUI::SetAutoCalcWidth(bool bAutoCalcWidth)
{
    if (m_bAutoCalcWidth == bAutoCalcWidth) return;
    m_bAutoCalcWidth = bAutoCalcWidth;
    Invalidate();
}

bool CControlUI::IsAutoCalcHeight() const
{
    return m_bAutoCalcHeight;
}

void CControlUI::SetAutoCalcHeight(bool bAutoCalcHeight)
{
    if (m_bAutoCalcHeight == bAutoCalcHeight) return;
    m_bAutoCalcHeight = bAutoCalcHeight;
    Invalidate();
}

// The available size plays no part here; a class that sizes itself to its content has to override
// this.
CUISize CControlUI::MeasureSize(SIZE /*szAvailable*/)
{
    return CUISize(m_cxyFixed.cx, m_cxyFixed.cy);
}

void CControlUI::SetVirtualWnd(LPCWSTR pstrValue)
{
    m_sVirtualWnd = pstrValue;
    if (m_pManager) m_pManager->EnableVirtualWindowNames(true);
}

CUIString CControlUI::GetVirtualWnd() const
{
    if (!m_sVirtualWnd.IsEmpty()) return m_sVirtualWnd;
    if (m_pParent) return m_pParent->GetVirtualWnd();
    return CUIString();
}

void CControlUI::Invalidate()
{
    if (!IsVisible()) return;
    RECT rc = m_rcItem;
    // Hidden ancestors are not looked for here; only this control's own IsVisible answer counts.
    if (!ClipByAncestors(this, rc, false)) return;
    // Matters for a control without a parent, whose rectangle was not clipped; after clipping by
    // an ancestor an empty result has already returned above.
    if (::IsRectEmpty(&rc)) return;
    if (m_pManager) m_pManager->Invalidate(rc);
}

void CControlUI::RequestLayout()
{
    // A request on a hidden control is dropped entirely, and its layout flag is not set.
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager) m_pManager->RequestUpdate();
}

// The parent is asked because its layout decides this control's rectangle; a control without a
// parent asks for itself.
void CControlUI::RequestParentLayout()
{
    if (m_pParent) {
        m_pParent->RequestLayout();
        m_pParent->Invalidate();
    } else {
        RequestLayout();
    }
    // Still needed after the calls above, because RequestLayout returns early for a hidden parent
    // and would leave the manager without an update request.
    if (m_pManager) m_pManager->RequestUpdate();
}

// The shift values come from a static function, so this also works for a control without a
// manager.
DWORD CControlUI::GetAdjustColor(DWORD dwColor) const
{
    if (!m_bColorHSL) return dwColor;
    short H = 180, S = 100, L = 100;
    CWindowManagerUI::GetHsl(&H, &S, &L);
    return ShiftHsl(dwColor, H, S, L);
}

bool CControlUI::DrawImage(HDC hDC, TImageSpec& drawInfo)
{
    return CRenderer::DrawImageSpec(hDC, m_pManager ? m_pManager->GetResourceContext() : nullptr, m_rcItem, m_rcPaint,
                                    drawInfo);
}

}  // namespace VexaUI
