// The list's selection and expansion, keyboard and wheel navigation, and
// scrolling an item into view.
#include "ui/lists/List.h"

#include "ui/core/DestroyWatch.h"
#include "ui/lists/ListBody.h"
#include "ui/lists/ListItem.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

void CListUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CVerticalLayoutUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        return;
    case UIEVENT_KEYDOWN:
        if (!IsKeyboardEnabled() || !IsEnabled()) break;
        // Every key is consumed, also those that do nothing.
        switch (event.chKey) {
        case VK_RETURN:
            if (m_iCurSel != -1)
                if (CControlUI* item = GetItemAt(m_iCurSel)) item->Activate();
            break;
        case VK_PRIOR:
            PageUp();
            break;
        case VK_NEXT:
            PageDown();
            break;
        case VK_END:
            SelectItem(NextSelectableIndex(GetCount() - 1, true), true, true);
            break;
        case VK_HOME:
            SelectItem(NextSelectableIndex(0, false), true, true);
            break;
        case VK_UP:
            SelectItem(NextSelectableIndex(m_iCurSel - 1, false), true, true);
            break;
        case VK_DOWN:
            SelectItem(NextSelectableIndex(m_iCurSel + 1, true), true, true);
            break;
        default:
            break;
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (!IsEnabled()) break;
        switch (LOWORD(event.wParam)) {
        case 0:  // away from the user
            if (m_bScrollSelect)
                SelectItem(NextSelectableIndex(m_iCurSel - 1, false), true, true);
            else
                LineUp();
            return;
        case 1:  // toward the user
            if (m_bScrollSelect)
                SelectItem(NextSelectableIndex(m_iCurSel + 1, true), true, true);
            else
                LineDown();
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    CVerticalLayoutUI::HandleEvent(event);
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent)
{
    if (iIndex == m_iCurSel) return true;
    const int previous = m_iCurSel;
    if (m_iCurSel >= 0) {
        if (IListItemUI* item = AsListItem(GetItemAt(m_iCurSel))) item->Select(false, bTriggerEvent);
        m_iCurSel = -1;
    }
    if (iIndex < 0) return false;
    CControlUI* control = GetItemAt(iIndex);
    if (!control || !control->IsVisible() || !control->IsEnabled()) return false;
    IListItemUI* item = AsListItem(control);
    if (!item) return false;
    // Set first: the item's Select asks the list again, which then finds
    // the index already selected.
    m_iCurSel = iIndex;
    if (!item->Select(true, bTriggerEvent)) {
        m_iCurSel = -1;
        return false;
    }
    EnsureVisible(iIndex);
    if (bTakeFocus) {
        // The focus change tells the window's listeners ("killfocus",
        // "setfocus"), and one of them may destroy the list.
        CDestroyWatch watch(this);
        control->SetFocus();
        if (watch.Destroyed()) return true;
    }
    if (m_pManager && bTriggerEvent)
        m_pManager->RaiseNotification(this, L"itemselect", WPARAM(iIndex), LPARAM(previous));
    return true;
}

bool CListUI::ExpandItem(int iIndex, bool bExpand)
{
    // The item being expanded is left alone: an expandable container element
    // calls back here from its Expand, and collapsing it again would start
    // the same round once more, without end.
    if (m_iExpandedItem >= 0 && !m_ListInfo.bMultiExpandable && !(bExpand && m_iExpandedItem == iIndex)) {
        if (IListItemUI* item = AsListItem(GetItemAt(m_iExpandedItem))) item->Expand(false);
        m_iExpandedItem = -1;
    }
    if (bExpand) {
        CControlUI* control = GetItemAt(iIndex);
        if (!control || !control->IsVisible()) return false;
        IListItemUI* item = AsListItem(control);
        if (!item) return false;
        m_iExpandedItem = iIndex;
        if (!item->Expand(true)) {
            m_iExpandedItem = -1;
            return false;
        }
    }
    RequestLayout();
    return true;
}

void CListUI::EnsureVisible(int iIndex)
{
    if (m_iCurSel < 0) return;
    CControlUI* item = GetItemAt(iIndex);
    if (!item) return;
    RECT view = m_pList->GetPos();
    const RECT inset = m_pList->GetInset();
    view.left += inset.left;
    view.top += inset.top;
    view.right -= inset.right;
    view.bottom -= inset.bottom;
    CScrollBarUI* hbar = m_pList->GetHorizontalScrollBar();
    if (hbar && hbar->IsVisible()) view.bottom -= hbar->GetFixedHeight();

    const RECT& rc = item->GetPos();
    if (rc.top >= view.top && rc.bottom < view.bottom) return;
    int dy = 0;
    if (rc.top < view.top) dy = rc.top - view.top;
    if (rc.bottom > view.bottom) dy = rc.bottom - view.bottom;
    ScrollBy(0, dy, true);
}

}  // namespace VexaUI
