// The combo box: its items and selection, the keys and the wheel, opening
// the drop-down, and painting the selected item.
#include "ui/lists/Combo.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/DestroyWatch.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ComboWnd.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// An index of -1 means nothing is selected, and a null m_pWindow means the drop-down is closed;
// the methods below rely on both.
CComboUI::CComboUI()
    : m_pWindow(nullptr),
      m_iCurSel(-1),
      m_bShowText(true),
      m_bCloseOnSelect(true),
      m_rcTextPadding{0, 0, 0, 0},
      m_szDropBox{0, 150},
      m_uButtonState(0),
      m_iFont(-1),
      m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_uTextStyle(DT_VCENTER | DT_SINGLELINE),
      m_rcDropBorderSize{0, 0, 0, 0},
      m_dwDropBorderColor(0xFF000000),
      m_dwDropBkColor(0xFF000000),
      m_iTextRenderingHint(4),
      m_bMouseWheel(true)
{
    InitListAppearance(m_ListInfo);
}

CComboUI::~CComboUI()
{
    if (m_pWindow) {
        // The pointer is cleared first, so anything the closing window asks of this combo box
        // finds no drop-down.
        CComboWnd* window = m_pWindow;
        m_pWindow = nullptr;
        window->CloseForOwner();
    }
}

LPCWSTR CComboUI::GetTypeName() const
{
    return L"Combo";
}

void* CComboUI::QueryByName(LPCWSTR pstrName)
{
    // The cast picks the IListOwnerUI part of the object. Its address can differ from this, and
    // the caller gets a bare void pointer that it can only turn back into that same type.
    if (pstrName && wcscmp(pstrName, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    if (pstrName && wcscmp(pstrName, L"Combo") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

UINT CComboUI::GetInputFlags()
{
    return ControlFlagTabStop;
}

// --- Items ---

void CComboUI::Renumber(int first, int last)
{
    // Each item keeps its own index, so it has to be refreshed after a change of position. Both
    // ends are included, an empty range does nothing and children that are no list items are
    // passed over.
    for (int k = first; k <= last; ++k)
        if (IListItemUI* item = AsListItem(GetItemAt(k))) item->SetIndex(k);
}

bool CComboUI::Add(CControlUI* pControl)
{
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        // The size before insertion is the index the item is about to get.
        item->SetIndex(m_items.GetSize());
    }
    // The container's insertion itself: its Add would run this combo box's
    // AddAt bookkeeping a second time.
    return CContainerUI::AddAt(pControl, m_items.GetSize());
}

bool CComboUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        item->SetIndex(iIndex);
    }
    // Items from the insertion point on moved down by one. With item 3 selected, inserting at 1
    // renumbers from 2 and makes the selection 4, the same item.
    Renumber(iIndex + 1, m_items.GetSize() - 1);
    if (m_iCurSel >= iIndex) m_iCurSel += 1;
    return true;
}

bool CComboUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    const int index = GetItemIndex(pControl);
    if (index < 0) return false;
    // Named with its class so that exactly this RemoveAt runs, not an override in a derived class.
    return CComboUI::RemoveAt(index, bDoNotDestroy);
}

bool CComboUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* control = GetItemAt(iIndex);
    if (!control) return false;
    // The open drop-down's body lists the item too; it must never be left
    // holding one that is destroyed here.
    if (m_pWindow) m_pWindow->DropItem(control);
    if (!CContainerUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
    Renumber(iIndex, m_items.GetSize() - 1);
    if (iIndex == m_iCurSel) {
        // The selected item is gone, so the index is cleared before SelectItem looks for something
        // to deselect. A following "itemselect" then reports -1 as the previous selection.
        m_iCurSel = -1;
        SelectItem(NextSelectableIndex(iIndex, false), false, true);
    } else if (iIndex < m_iCurSel) {
        m_iCurSel -= 1;
    }
    return true;
}

void CComboUI::RemoveAll()
{
    // Cleared without deselecting or "itemselect"; the drop-down lets go of the items before the
    // container removes them.
    m_iCurSel = -1;
    if (m_pWindow) m_pWindow->DropAllItems();
    CContainerUI::RemoveAll();
}

bool CComboUI::SetItemIndex(CControlUI* pControl, int iNewIndex)
{
    const int old = GetItemIndex(pControl);
    if (old < 0) return false;
    if (old == iNewIndex) return true;
    // The selection follows the control, not the number: it is remembered by pointer and its index
    // looked up after the move.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::SetItemIndex(pControl, iNewIndex)) return false;
    // Only the positions from the old to the new place change: moving item 1 to 4 renumbers 1 to
    // 4.
    Renumber(old < iNewIndex ? old : iNewIndex, old > iNewIndex ? old : iNewIndex);
    if (selected) m_iCurSel = GetItemIndex(selected);
    return true;
}

bool CComboUI::MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex)
{
    if (!pStartControl || iCount < 0 || iNewStartIndex < 0) return false;
    const int old = GetItemIndex(pStartControl);
    if (old == iNewStartIndex) return true;
    const int count = m_items.GetSize();
    if (old < 0 || old + iCount > count || iNewStartIndex + iCount > count) return false;
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::MoveItems(pStartControl, iCount, iNewStartIndex)) return false;
    // Moving 2 items from 1 to 4 touches positions 1 to 5: the moved pair ends at 4 and 5, and the
    // three it passed shift to 1, 2 and 3.
    Renumber(old < iNewStartIndex ? old : iNewStartIndex, (old > iNewStartIndex ? old : iNewStartIndex) + iCount - 1);
    if (selected) m_iCurSel = GetItemIndex(selected);
    return true;
}

// --- Selection ---

TListInfo* CComboUI::GetListAppearance()
{
    return &m_ListInfo;
}

int CComboUI::GetCurSel() const
{
    return m_iCurSel;
}

// A negative index clears the selection and still returns false, unless nothing was selected and
// it is -1. With 5 items and 2 selected, index 9 is cut to 4, and "itemselect" carries 4 with 2 as
// the previous index. A target that is disabled or no list item leaves nothing selected, because
// the old item has been let go by then.
bool CComboUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent)
{
    // Comes before the comparison, so choosing the selected item again still closes the drop-down.
    if (m_bCloseOnSelect && m_pWindow) m_pWindow->Close(1);
    if (iIndex == m_iCurSel) return true;
    const int previous = m_iCurSel;
    if (m_iCurSel >= 0) {
        CControlUI* old = GetItemAt(m_iCurSel);
        if (!old) return false;
        if (IListItemUI* item = AsListItem(old)) item->Select(false, bTriggerEvent);
        m_iCurSel = -1;
    }
    if (iIndex < 0 || m_items.IsEmpty()) return false;
    if (iIndex >= m_items.GetSize()) iIndex = m_items.GetSize() - 1;
    CControlUI* control = GetItemAt(iIndex);
    IListItemUI* item = AsListItem(control);
    if (!control || !control->IsEnabled() || !item) return false;
    // Set before the item's Select, which asks this owner again and then
    // finds its index selected already.
    m_iCurSel = iIndex;
    if (m_pWindow || bTakeFocus) control->SetFocus();
    item->Select(true, bTriggerEvent);
    // Repainted before "itemselect": its receiver may destroy the combo box.
    Invalidate();
    if (bTriggerEvent && m_pManager)
        m_pManager->RaiseNotification(this, L"itemselect", WPARAM(iIndex), LPARAM(previous));
    return true;
}

void CComboUI::SelectKeepingOpen(int iIndex)
{
    // The keys and the wheel move the selection inside an open drop-down.
    const bool closeOnSelect = m_bCloseOnSelect;
    // Switched off for the one call, since SelectItem would close the window otherwise.
    m_bCloseOnSelect = false;
    CDestroyWatch watch(this);
    SelectItem(iIndex, false, true);
    // A receiver of "itemselect" may have destroyed the combo box.
    if (!watch.Destroyed()) m_bCloseOnSelect = closeOnSelect;
}

void CComboUI::OwnerHandleEvent(TUIEvent& event)
{
    HandleEvent(event);
}

bool CComboUI::ExpandItem(int /*iIndex*/, bool /*bExpand*/)
{
    return false;
}

int CComboUI::GetExpandedItem() const
{
    return -1;
}

// --- The drop-down ---

bool CComboUI::Activate()
{
    if (!CControlUI::Activate()) return false;
    if (m_pWindow) return true;
    if (!m_pManager || !m_pManager->GetWindowHandle()) return false;
    m_pWindow = new CComboWnd;
    // A window that cannot be made leaves nothing behind and m_pWindow null.
    if (!m_pWindow->PlacePopup(this)) return false;
    // Repainted before "dropdown": its receiver may destroy the combo box.
    Invalidate();
    if (m_pManager) m_pManager->RaiseNotification(this, L"dropdown", 0, 0);
    return true;
}

void CComboUI::DropDownGone()
{
    // Only the pointer is dropped here; the window is not deleted. The next Activate makes a new
    // one.
    m_pWindow = nullptr;
    m_uButtonState &= ~ButtonStatePushed;
    Invalidate();
}

CUIString CComboUI::GetText() const
{
    CControlUI* selected = GetItemAt(m_iCurSel);
    return selected ? selected->GetText() : CUIString();
}

void CComboUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Clears the captured bit as well, so a button release after disabling has no effect.
    if (!IsEnabled()) m_uButtonState = 0;
}

// --- Events ---

void CComboUI::HandleEvent(TUIEvent& event)
{
    // The range test depends on the mouse event codes lying together between these two.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            CDestroyWatch watch(this);
            Activate();
            if (watch.Destroyed()) return;
            // Pushed lasts as long as the drop-down: a popup that could not be
            // made would otherwise leave the pushed look for good.
            m_uButtonState |= ButtonStateCaptured;
            if (m_pWindow) m_uButtonState |= ButtonStatePushed;
        }
        return;
    case UIEVENT_BUTTONUP:
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            m_uButtonState &= ~ButtonStateCaptured;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_CONTEXTMENU:
        return;
    case UIEVENT_KEYDOWN:
        // Keys are used up here even when they change nothing; only a disabled combo box or
        // keyboard passes them to the base.
        if (!IsKeyboardEnabled() || !IsEnabled()) break;
        switch (event.chKey) {
        case VK_F4:
            Activate();
            break;
        case VK_UP:
        case VK_PRIOR:
            SelectKeepingOpen(NextSelectableIndex(m_iCurSel - 1, false));
            break;
        case VK_DOWN:
        case VK_NEXT:
            SelectKeepingOpen(NextSelectableIndex(m_iCurSel + 1, true));
            break;
        case VK_HOME:
            SelectKeepingOpen(NextSelectableIndex(0, false));
            break;
        case VK_END:
            SelectKeepingOpen(NextSelectableIndex(GetCount() - 1, true));
            break;
        default:
            break;
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (IsEnabled() && (m_pWindow || m_bMouseWheel)) {
            // Each wheel event moves on from the current item; with the drop-down closed this
            // needs m_bMouseWheel.
            const bool down = LOWORD(event.wParam) == 1;
            SelectKeepingOpen(NextSelectableIndex(m_iCurSel + (down ? 1 : -1), down));
            return;
        }
        break;
    case UIEVENT_MOUSEENTER:
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (::PtInRect(&m_rcItem, event.ptMouse)) {
            // The pointer is still over the control, so the hot look stays and the listener is
            // registered again for the real departure.
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
            m_uButtonState &= ~ButtonStateHot;
            Invalidate();
        }
        if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        break;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

// --- Layout and painting ---

void CComboUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // The items live in the drop-down: here they take no room and no hits.
    const RECT empty = {0, 0, 0, 0};
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->Arrange(empty, false);
    CControlUI::Arrange(rc, bNeedInvalidate);
}

void CComboUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    // Moves only the combo box; the items' rectangles belong to the drop-down.
    CControlUI::Move(dx, dy, bNeedInvalidate);
}

CUISize CComboUI::MeasureSize(SIZE szAvailable)
{
    if (m_cxyFixed.cy != 0) return CControlUI::MeasureSize(szAvailable);
    // A font 16 high gives 24. A fixed height skips this and leaves sizing to the base.
    const int height = m_pManager ? m_pManager->GetDefaultFontRecord()->tm.tmHeight + 8 : 8;
    return CUISize(m_cxyFixed.cx, height);
}

bool CComboUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    return CControlUI::Paint(hDC, rcPaint, pStopControl);
}

void CComboUI::PaintStateImage(HDC hDC)
{
    // Focus and enabled state are copied into the bits at each paint, so the events need not keep
    // them. The order below decides when several are set: hot and pushed together show the pushed
    // image.
    if (IsFocused())
        m_uButtonState |= ButtonStateFocused;
    else
        m_uButtonState &= ~ButtonStateFocused;
    if (!IsEnabled())
        m_uButtonState |= ButtonStateDisabled;
    else
        m_uButtonState &= ~ButtonStateDisabled;

    TImageSpec* state = nullptr;
    if ((m_uButtonState & ButtonStateDisabled) != 0)
        state = &m_diDisabled;
    else if ((m_uButtonState & ButtonStatePushed) != 0)
        state = &m_diPushed;
    else if ((m_uButtonState & ButtonStateHot) != 0)
        state = &m_diHot;
    else if ((m_uButtonState & ButtonStateFocused) != 0)
        state = &m_diFocused;
    // Falls back to the normal image when the state's own image is not drawn.
    if (state && DrawImage(hDC, *state)) return;
    DrawImage(hDC, m_diNormal);
}

void CComboUI::PaintText(HDC hDC)
{
    if (!m_bShowText) return;
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!selected) return;
    RECT rcText = m_rcItem;
    rcText.left += m_rcTextPadding.left;
    rcText.top += m_rcTextPadding.top;
    rcText.right -= m_rcTextPadding.right;
    rcText.bottom -= m_rcTextPadding.bottom;
    if (AsListItem(selected)) {
        const CUIString text = selected->GetText();
        CRenderer::DrawPlainText(hDC, m_pManager, rcText, text.GetData(),
                                 IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont, m_uTextStyle);
        return;
    }
    // Any other control is shown as itself, for this paint only.
    const RECT old = selected->GetPos();
    // Moved into the text area without a repaint request and put back after drawing, because its
    // own rectangle belongs to the drop-down's layout.
    selected->Arrange(rcText, false);
    selected->PaintWithCover(hDC, rcText, nullptr);
    selected->Arrange(old, false);
}

}  // namespace VexaUI
