// The container base: the child list, arrangement, search, painting, the
// keyboard and the wheel, and its layout attributes.
#include "ui/controls/Container.h"

#include <cmath>
#include <cwchar>

#include "ui/core/ClipScope.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Keeps an ordered array of child controls and, while auto-destroy is on, destroys those it
// removes. List order matters: painting runs first to last, so later children cover earlier ones,
// and a search with FindTopFirst walks it backwards. The two scroll bars are held apart from the
// list, so each tree-wide operation has to visit them separately. Changes to the list or the inset
// ask for a layout, and Arrange turns the item rectangle, inset, bars and scroll position into
// child rectangles. Searching, painting and event handling then rely on those rectangles.
int Trunc(double v)
{
    return int(std::trunc(v));
}

}  // namespace

// Starts by owning its children and destroying them at once rather than later. Both bars begin as
// null, which is why the code below tests them before use.
CContainerUI::CContainerUI()
    : m_rcInset{0, 0, 0, 0},
      m_iChildPadding(0),
      m_iChildAlign(DT_LEFT),
      m_iChildVAlign(DT_TOP),
      m_bAutoDestroy(true),
      m_bDelayedDestroy(false),
      m_bMouseChildEnabled(true),
      m_bScrollProcess(false),
      m_bScrollToEnd(false),
      m_pVerticalScrollBar(nullptr),
      m_pHorizontalScrollBar(nullptr)
{
}

CContainerUI::~CContainerUI()
{
    if (m_pManager) m_pManager->RemoveAfterPaint(this);
    // Forces DestroyChild onto its immediate branch, so no child is handed to the manager while
    // its parent is going away.
    m_bDelayedDestroy = false;
    // With auto-destroy off this only empties the list, and the children stay with whoever else
    // holds them.
    CContainerUI::RemoveAll();
    // The bars are not in m_items, so RemoveAll has not reached them; they go whatever the
    // auto-destroy flag says.
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->Destroy();
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->Destroy();
    m_pVerticalScrollBar = nullptr;
    m_pHorizontalScrollBar = nullptr;
}

LPCWSTR CContainerUI::GetTypeName() const
{
    return L"Container";
}

void* CContainerUI::QueryByName(LPCWSTR pstrName)
{
    // The cast must come before the conversion to void*, which loses the type: the interface part
    // of the object may lie at another address than the object itself.
    if (pstrName && wcscmp(pstrName, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (pstrName && wcscmp(pstrName, L"Container") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_items.GetSize()) return nullptr;
    return static_cast<CControlUI*>(m_items[iIndex]);
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    return m_items.Find(pControl);
}

// The new index is the final position, counted after the control has been taken out. With A B C D,
// moving B to 2 leaves A C D and then gives A C B D. The last valid index is therefore the count
// minus one, not the count.
bool CContainerUI::SetItemIndex(CControlUI* pControl, int iNewIndex)
{
    const int index = m_items.Find(pControl);
    if (index < 0) return false;
    if (iNewIndex < 0 || iNewIndex >= m_items.GetSize()) return false;
    RequestLayout();
    m_items.Remove(index);
    return m_items.InsertAt(iNewIndex, pControl);
}

// Moves a run of neighbours so that its first control ends at iNewStartIndex, counted in the list
// without the run. With A B C D E, moving two from B to 3 leaves A D E and then gives A D E B C. A
// run that would pass the end at its old or new place is refused before anything changes.
bool CContainerUI::MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex)
{
    if (!pStartControl || iCount < 0 || iNewStartIndex < 0) return false;
    const int index = m_items.Find(pStartControl);
    if (index < 0) return false;
    if (index == iNewStartIndex) return true;
    const int count = m_items.GetSize();
    if (index + iCount > count || iNewStartIndex + iCount > count) return false;
    // The run is copied aside because removing it shifts the later entries into its place.
    CUIPtrArray run(iCount);
    for (int i = 0; i < iCount; ++i) run.Add(m_items[index + i]);
    m_items.Remove(index, iCount);
    for (int i = 0; i < iCount; ++i)
        if (!m_items.InsertAt(iNewStartIndex + i, run[i])) return false;
    RequestLayout();
    return true;
}

int CContainerUI::GetCount() const
{
    return m_items.GetSize();
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, m_items.GetSize());
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl) return false;
    if (iIndex < 0 || iIndex > m_items.GetSize()) return false;
    // Without a manager the child is stored unbound; SetManager passes the manager and this parent
    // on to it later.
    if (m_pManager) m_pManager->BindControlTree(pControl, this);
    // A hidden container asks for no layout, but the new child must still learn that its parent is
    // hidden.
    if (IsVisible())
        RequestLayout();
    else
        pControl->SetVisibleByParent(false);
    return m_items.InsertAt(iIndex, pControl);
}

void CContainerUI::DestroyChild(CControlUI* pControl)
{
    // Deferred destruction needs a manager to hold the control; without one the child is destroyed
    // at once even when deferral is on.
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->DestroyLater(pControl);
    else
        pControl->Destroy();
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    if (!pControl) return false;
    const int index = m_items.Find(pControl);
    if (index < 0) return false;
    RequestLayout();
    // Out of the list first: destroying it must not find it here again.
    m_items.Remove(index);
    // When either flag keeps the control alive, it has left the list and its lifetime is the
    // caller's concern.
    if (!bDoNotDestroy && m_bAutoDestroy) DestroyChild(pControl);
    return true;
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* control = GetItemAt(iIndex);
    if (!control) return false;
    // Naming the class bypasses an override of Remove in a derived class.
    return CContainerUI::Remove(control, bDoNotDestroy);
}

void CContainerUI::RemoveAll()
{
    // Taken aside first, so a child's destruction never sees a half-emptied list.
    const CUIPtrArray items = m_items;
    m_items.Empty();
    if (m_bAutoDestroy)
        for (int i = 0; i < items.GetSize(); ++i) DestroyChild(static_cast<CControlUI*>(items[i]));
    RequestLayout();
}

// Children and bars get this container as their parent, not pParent, which is meant for the
// container alone. The container's own base is updated last.
void CContainerUI::SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetManager(pManager, this, bInit);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

bool CContainerUI::IsBarShown(CControlUI* pBar) const
{
    return pBar && pBar->IsVisible();
}

// Stricter than IsBarShown: a visible but disabled bar still takes up room in the layout, yet keys
// and the wheel do not scroll through it.
bool CContainerUI::IsBarUsable(CControlUI* pBar) const
{
    return pBar && pBar->IsVisible() && pBar->IsEnabled();
}

// Item rectangle less the inset and the visible bars. An item from 0 to 200 across with insets of
// 10 and a vertical bar 16 wide gives 10 to 174. The scroll position plays no part, so this is the
// window onto the children, not the full extent of their content.
RECT CContainerUI::ClientArea() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (IsBarShown(m_pVerticalScrollBar)) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsBarShown(m_pHorizontalScrollBar)) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

RECT CContainerUI::GetClientPos() const
{
    return ClientArea();
}

void CContainerUI::ResetScrollRangesForSize(const RECT& rc)
{
    // A new size makes the old ranges meaningless; range 0 also brings the
    // position back to 0.
    if (rc.right - rc.left != m_rcItem.right - m_rcItem.left && IsBarShown(m_pHorizontalScrollBar))
        m_pHorizontalScrollBar->SetScrollRange(0);
    if (rc.bottom - rc.top != m_rcItem.bottom - m_rcItem.top && IsBarShown(m_pVerticalScrollBar))
        m_pVerticalScrollBar->SetScrollRange(0);
}

void CContainerUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // Has to run before the base call, because it compares the new size with the one still held in
    // m_rcItem.
    ResetScrollRangesForSize(rc);
    CControlUI::Arrange(rc, bNeedInvalidate);
    if (m_items.IsEmpty()) return;

    // Restarts from the rectangle the base has settled on rather than from the parameter.
    rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    const SIZE pos = GetScrollPos();
    const SIZE range = GetScrollRange();
    // Shifts the area up by the position and stretches it by the range, so its height is the
    // visible height plus the range. For 0 to 100 with range 50 and position 20, the top becomes
    // -20 and the bottom 130: 150 high, scrolled by 20.
    if (IsBarShown(m_pVerticalScrollBar)) {
        rc.top -= pos.cy;
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
        rc.bottom += range.cy - pos.cy;
    }
    if (IsBarShown(m_pHorizontalScrollBar)) {
        rc.left -= pos.cx;
        rc.right += range.cx - pos.cx;
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }

    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (!control->IsVisible()) continue;
        if (control->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        int cx = rc.right - rc.left;
        // The maximum is applied after the minimum, so it wins if the two conflict. The height
        // follows the same order.
        if (cx < control->GetMinWidth()) cx = control->GetMinWidth();
        if (cx > control->GetMaxWidth()) cx = control->GetMaxWidth();
        int cy = rc.bottom - rc.top;
        if (cy < control->GetMinHeight()) cy = control->GetMinHeight();
        if (cy > control->GetMaxHeight()) cy = control->GetMaxHeight();
        // Each non-floating child starts at the same corner and is offered the whole area, so such
        // children overlap; derived layouts that want rows or columns must arrange them
        // differently.
        control->Arrange(RECT{rc.left, rc.top, rc.left + cx, rc.top + cy}, false);
    }
}

// Places a floating child from fractions of the container's full size plus a fixed offset; inset,
// bars and scroll position are not counted. The rectangle is measured from the container's corner,
// as m_rcItem.left and top are not added here.
void CContainerUI::ArrangeFloating(int iIndex)
{
    CControlUI* control = GetItemAt(iIndex);
    if (!control || !control->IsVisible() || !control->IsFloat()) return;
    const SIZE xy = control->GetFixedXY();
    const int w = control->GetFixedWidth();
    const int h = control->GetFixedHeight();
    const TPercentInfo anchors = control->GetFloatPercent();
    const int W = m_rcItem.right - m_rcItem.left;
    const int H = m_rcItem.bottom - m_rcItem.top;
    RECT rc;
    // Fractions are cut toward zero before the offset is added. With W 200, both horizontal
    // anchors 0.5, an offset of -30 and a width of 60, left is 70 and right is 130, which centres
    // the child.
    rc.left = Trunc(W * anchors.left) + xy.cx;
    rc.top = Trunc(H * anchors.top) + xy.cy;
    rc.right = Trunc(W * anchors.right) + xy.cx + w;
    rc.bottom = Trunc(H * anchors.bottom) + xy.cy + h;
    control->Arrange(rc, false);
}

// Shifts the existing rectangles without a new arrangement. Hidden children are passed over and
// keep their old rectangles.
void CContainerUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CControlUI::Move(dx, dy, bNeedInvalidate);
    if (IsBarShown(m_pVerticalScrollBar)) m_pVerticalScrollBar->Move(dx, dy, false);
    if (IsBarShown(m_pHorizontalScrollBar)) m_pHorizontalScrollBar->Move(dx, dy, false);
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (control && control->IsVisible()) control->Move(dx, dy, false);
    }
}

void CContainerUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible) return;
    CControlUI::SetVisible(bVisible);
    // Children are given the container's resulting visibility, asked for afresh, rather than the
    // bVisible argument.
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetVisibleByParent(IsVisible());
}

void CContainerUI::SetVisibleByParent(bool bVisible)
{
    CControlUI::SetVisibleByParent(bVisible);
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetVisibleByParent(IsVisible());
}

// The bars follow the container's own mouse flag; the children do not, as m_bMouseChildEnabled
// governs them in hit tests.
void CContainerUI::SetMouseEnabled(bool bEnable)
{
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetMouseEnabled(bEnable);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetMouseEnabled(bEnable);
    CControlUI::SetMouseEnabled(bEnable);
}

// Looks through the container, its cover, the bars and the children, and returns the first result
// found. With FindHitTest, pData must point to a POINT, since it is read as one here.
// FindSelfFirst decides whether the container is offered before or after the others.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags)
{
    if ((uFlags & FindVisible) != 0 && !IsVisible()) return nullptr;
    if ((uFlags & FindEnabled) != 0 && !IsEnabled()) return nullptr;
    const bool hitTest = (uFlags & FindHitTest) != 0;
    if (hitTest && !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData))) return nullptr;
    // Here a non-null answer from Proc means stop: the whole subtree is skipped and nothing is
    // reported.
    if ((uFlags & FindUpdateTest) != 0 && Proc(this, pData) != nullptr) return nullptr;

    // With its mouse flag off, a hit test passes over the container and its bars but can still
    // reach the children.
    const bool offerSelf = !hitTest || IsMouseEnabled();
    CControlUI* result = nullptr;
    if ((uFlags & FindSelfFirst) != 0 && offerSelf) result = Proc(this, pData);
    if (!result && m_pCover && (!hitTest || m_bMouseChildEnabled)) result = m_pCover->FindControl(Proc, pData, uFlags);
    if (!result && m_pVerticalScrollBar && offerSelf) result = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
    if (!result && m_pHorizontalScrollBar && offerSelf)
        result = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
    if (!result && (!hitTest || m_bMouseChildEnabled)) {
        const RECT client = ClientArea();
        const int count = m_items.GetSize();
        const bool topFirst = (uFlags & FindTopFirst) != 0;
        for (int k = 0; k < count && !result; ++k) {
            // Walking backwards meets the child painted last first. With three children the
            // indices are 2, 1 and 0.
            auto* child = static_cast<CControlUI*>(m_items[topFirst ? count - 1 - k : k]);
            CControlUI* found = child->FindControl(Proc, pData, uFlags);
            if (!found) continue;
            // A child may reach past the client area, for example when scrolled, and that part is
            // not painted. A hit there is dropped and the search goes on, unless the control found
            // is floating.
            if (!hitTest || found->IsFloat() || ::PtInRect(&client, *static_cast<const POINT*>(pData))) result = found;
        }
    }
    if (!result && (uFlags & FindSelfFirst) == 0 && offerSelf) result = Proc(this, pData);
    return result;
}

// False means pStopControl was reached and painting must end, so callers pass it straight up. True
// means carry on, even when nothing here needed painting.
bool CContainerUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp;
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CClipScope clip;
    CClipScope::ClipToRect(hDC, rcTemp, clip);
    CControlUI::Paint(hDC, rcPaint, pStopControl);

    if (!m_items.IsEmpty()) {
        const RECT client = ClientArea();
        RECT rcInner;
        if (::IntersectRect(&rcInner, &rcPaint, &client)) {
            CClipScope childClip;
            CClipScope::ClipToRect(hDC, rcInner, childClip);
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                // Tested before visibility, so a hidden stop control still ends the painting.
                if (control == pStopControl) return false;
                if (!control->IsVisible()) continue;
                if (!::IntersectRect(&rcTemp, &rcPaint, &control->GetPos())) continue;
                if (control->IsFloat()) {
                    if (!::IntersectRect(&rcTemp, &m_rcItem, &control->GetPos())) continue;
                    // Floating children may cover the inset.
                    CClipScope::UseOldClip(hDC, childClip);
                    // The result is kept rather than returned at once, because the narrower child
                    // clip has to be put back first.
                    const bool go = control->PaintWithCover(hDC, rcPaint, pStopControl);
                    CClipScope::UseNewClip(hDC, childClip);
                    if (!go) return false;
                } else {
                    if (!::IntersectRect(&rcTemp, &client, &control->GetPos())) continue;
                    if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
                }
            }
        } else {
            // The area to paint misses the client area, for example when it lies wholly within the
            // inset, so only floating children can show there.
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                if (control == pStopControl) return false;
                if (!control->IsVisible() || !control->IsFloat()) continue;
                if (!::IntersectRect(&rcTemp, &rcPaint, &control->GetPos())) continue;
                if (!::IntersectRect(&rcTemp, &m_rcItem, &control->GetPos())) continue;
                if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
            }
        }
    }

    // Painted after the children, so the bars lie over any floating child that reaches them.
    CControlUI* bars[2] = {m_pVerticalScrollBar, m_pHorizontalScrollBar};
    for (CControlUI* bar : bars) {
        if (!bar) continue;
        if (bar == pStopControl) return false;
        if (!bar->IsVisible() || !::IntersectRect(&rcTemp, &rcPaint, &bar->GetPos())) continue;
        if (!bar->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
    }
    return true;
}

void CContainerUI::HandleEvent(TUIEvent& event)
{
    // A container closed to the mouse hands mouse events to its parent. The range test depends on
    // the mouse event types being numbered together, from UIEVENT_MOUSEMOVE to
    // UIEVENT_SCROLLWHEEL.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN && IsKeyboardEnabled() && IsEnabled()) {
        // A usable vertical bar claims the keys, and the horizontal one gets them only without it.
        // Left and Right therefore go on to the base while the vertical bar is usable.
        if (IsBarUsable(m_pVerticalScrollBar)) {
            switch (event.chKey) {
            case VK_PRIOR:
                PageUp();
                return;
            case VK_NEXT:
                PageDown();
                return;
            case VK_END:
                ScrollToBottom();
                return;
            case VK_HOME:
                ScrollToTop();
                return;
            case VK_UP:
                LineUp();
                return;
            case VK_DOWN:
                LineDown();
                return;
            default:
                break;
            }
        } else if (IsBarUsable(m_pHorizontalScrollBar)) {
            switch (event.chKey) {
            case VK_PRIOR:
                PageLeft();
                return;
            case VK_NEXT:
                PageRight();
                return;
            case VK_END:
                EndRight();
                return;
            case VK_HOME:
                HomeLeft();
                return;
            case VK_LEFT:
                LineLeft();
                return;
            case VK_RIGHT:
                LineRight();
                return;
            default:
                break;
            }
        }
    } else if (event.Type == UIEVENT_SCROLLWHEEL) {
        // The low word holds 1 for a turn toward the user and 0 for the opposite; other values go
        // to the base.
        const WORD direction = LOWORD(event.wParam);
        if (direction <= 1) {
            const bool towardUser = direction == 1;
            // Pointing at the horizontal bar itself overrides the usual preference for the
            // vertical one. Elsewhere the horizontal bar scrolls only when the vertical one is not
            // usable.
            if (IsBarUsable(m_pHorizontalScrollBar) && ::PtInRect(&m_pHorizontalScrollBar->GetPos(), event.ptMouse)) {
                towardUser ? LineRight() : LineLeft();
                return;
            }
            if (IsBarUsable(m_pVerticalScrollBar)) {
                towardUser ? LineDown() : LineUp();
                return;
            }
            if (IsBarUsable(m_pHorizontalScrollBar)) {
                towardUser ? LineRight() : LineLeft();
                return;
            }
        }
    }
    CControlUI::HandleEvent(event);
}

void CContainerUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // Makes the comparisons below valid for a null value, which then reads as false for switches
    // and as 0 for the padding.
    if (!pstrValue) pstrValue = L"";
    const bool isTrue = wcscmp(pstrValue, L"true") == 0;
    if (wcscmp(pstrName, L"inset") == 0) {
        SetInset(ParseRectValue(pstrValue));
    } else if (wcscmp(pstrName, L"mousechild") == 0) {
        SetMouseChildEnabled(isTrue);
    } else if (wcscmp(pstrName, L"vscrollbar") == 0) {
        // Through the slots: a list's bars are its body's.
        EnableScrollBar(isTrue, GetHorizontalScrollBar() != nullptr);
    } else if (wcscmp(pstrName, L"vscrollbarstyle") == 0) {
        // A style for a bar that does not exist yet is dropped, so "vscrollbar" has to be set
        // before "vscrollbarstyle".
        if (CScrollBarUI* bar = GetVerticalScrollBar()) bar->ApplyAttributes(pstrValue);
    } else if (wcscmp(pstrName, L"hscrollbar") == 0) {
        // The other bar's present state is passed along, so switching one bar leaves the other as
        // it was.
        EnableScrollBar(GetVerticalScrollBar() != nullptr, isTrue);
    } else if (wcscmp(pstrName, L"hscrollbarstyle") == 0) {
        if (CScrollBarUI* bar = GetHorizontalScrollBar()) bar->ApplyAttributes(pstrValue);
    } else if (wcscmp(pstrName, L"childpadding") == 0) {
        SetChildPadding(_wtoi(pstrValue));
    } else if (wcscmp(pstrName, L"childalign") == 0) {
        // An unknown word leaves the alignment unchanged.
        if (wcscmp(pstrValue, L"left") == 0)
            m_iChildAlign = DT_LEFT;
        else if (wcscmp(pstrValue, L"center") == 0)
            m_iChildAlign = DT_CENTER;
        else if (wcscmp(pstrValue, L"right") == 0)
            m_iChildAlign = DT_RIGHT;
    } else if (wcscmp(pstrName, L"childvalign") == 0) {
        if (wcscmp(pstrValue, L"top") == 0)
            m_iChildVAlign = DT_TOP;
        else if (wcscmp(pstrValue, L"vcenter") == 0)
            m_iChildVAlign = DT_VCENTER;
        else if (wcscmp(pstrValue, L"bottom") == 0)
            m_iChildVAlign = DT_BOTTOM;
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

RECT CContainerUI::GetInset() const
{
    return m_rcInset;
}

void CContainerUI::SetInset(RECT rcInset)
{
    m_rcInset = rcInset;
    RequestLayout();
}

int CContainerUI::GetChildPadding() const
{
    return m_iChildPadding;
}

void CContainerUI::SetChildPadding(int iPadding)
{
    // Negative values count as no gap: -5 is stored as 0.
    m_iChildPadding = iPadding < 0 ? 0 : iPadding;
    RequestLayout();
}

UINT CContainerUI::GetChildAlign() const
{
    return m_iChildAlign;
}

void CContainerUI::SetChildAlign(UINT iAlign)
{
    m_iChildAlign = iAlign;
    RequestLayout();
}

UINT CContainerUI::GetChildVAlign() const
{
    return m_iChildVAlign;
}

void CContainerUI::SetChildVAlign(UINT iVAlign)
{
    m_iChildVAlign = iVAlign;
    RequestLayout();
}

bool CContainerUI::IsAutoDestroy() const
{
    return m_bAutoDestroy;
}

// The flag is read at the time of removal, so a change also applies to children already in the
// list.
void CContainerUI::SetAutoDestroy(bool bAuto)
{
    m_bAutoDestroy = bAuto;
}

bool CContainerUI::IsDelayedDestroy() const
{
    return m_bDelayedDestroy;
}

// Takes effect only while there is a manager, and the destructor turns it off for its own
// clean-up.
void CContainerUI::SetDelayedDestroy(bool bDelayed)
{
    m_bDelayedDestroy = bDelayed;
}

bool CContainerUI::IsMouseChildEnabled() const
{
    return m_bMouseChildEnabled;
}

// Closes the children and the cover to hit tests without touching their own mouse flags; other
// searches still reach them.
void CContainerUI::SetMouseChildEnabled(bool bEnable)
{
    m_bMouseChildEnabled = bEnable;
}

// The start index is itself a candidate and is first clamped into the list, so -3 begins at 0. The
// result is -1 when no child is a visible, enabled list item.
int CContainerUI::NextSelectableIndex(int iIndex, bool bForward) const
{
    // Through the child-list face: a list's items are its body's children.
    const int count = GetCount();
    if (count == 0) return -1;
    int i = iIndex < 0 ? 0 : iIndex;
    if (i > count - 1) i = count - 1;
    auto selectable = [this](int k) {
        CControlUI* control = GetItemAt(k);
        return control->QueryByName(L"IListItem") != nullptr && control->IsVisible() && control->IsEnabled();
    };
    if (bForward) {
        for (int k = i; k < count; ++k)
            if (selectable(k)) return k;
        return -1;
    }
    for (int k = i; k >= 0; --k)
        if (selectable(k)) return k;
    // Nothing suitable at or before the start, so the first match from the top is taken. If only
    // index 3 qualifies, a backward search from 2 tries 2, 1 and 0 and then returns 3. The forward
    // search does not call back, so this ends.
    return NextSelectableIndex(0, true);
}

}  // namespace VexaUI
