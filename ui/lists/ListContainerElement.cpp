// The list row that holds controls.
#include "ui/lists/ListContainerElement.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// Makes a container act as one list row: it keeps the row's index, selection, expansion and hot
// state and reports changes to the owning list. Input is tried in turn as activation, as a mouse
// action on the row and as the owner's navigation. Select and Expand work with the stored owner
// and index, so SetOwner and SetIndex have to come first for the right row to be addressed.
// Painting lays the owner's state background under the container's own output.
CListContainerElementUI::CListContainerElementUI()
    : m_iIndex(-1),
      m_iPaintIndex(0),
      m_bSelected(false),
      m_bExpandable(false),
      m_bExpanded(false),
      m_uButtonState(0),
      m_pOwner(nullptr)
{
}

LPCWSTR CListContainerElementUI::GetTypeName() const
{
    return L"ListContainerElement";
}

void* CListContainerElementUI::QueryByName(LPCWSTR pstrName)
{
    // The class has two bases, so the void pointer must come from the face the caller will cast it
    // back to.
    if (pstrName && wcscmp(pstrName, L"IListItem") == 0) return static_cast<IListItemUI*>(this);
    if (pstrName && wcscmp(pstrName, L"ListContainerElement") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

UINT CListContainerElementUI::GetInputFlags()
{
    return ControlFlagListItem;
}

bool CListContainerElementUI::Activate()
{
    if (!CContainerUI::Activate()) return false;
    if (m_pManager) m_pManager->RaiseNotification(this, L"itemactivate");
    return true;
}

void CListContainerElementUI::SetVisible(bool bVisible)
{
    CContainerUI::SetVisible(bVisible);
    DropHiddenSelection(*this, m_bSelected, m_pOwner);
}

void CListContainerElementUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Painting reads the hot bit from this state, so a disabled row must not keep it.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CListContainerElementUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->OwnerHandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    // Both helpers return true for an event they used up; what neither takes goes on to the owner.
    if (ActivateListItemByInput(*this, event)) return;
    if (HandleListRowMouse(*this, *this, m_pManager, m_rcItem, m_uButtonState, event)) return;
    if (m_pOwner)
        m_pOwner->OwnerHandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListContainerElementUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"selected") == 0)
        Select(wcscmp(pstrValue, L"true") == 0, true);
    else if (wcscmp(pstrName, L"expandable") == 0)
        SetExpandable(wcscmp(pstrValue, L"true") == 0);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

CUISize CListContainerElementUI::MeasureSize(SIZE /*szAvailable*/)
{
    CUISize size(m_cxyFixed.cx, m_cxyFixed.cy);
    // A height of 0 means not fixed: a fixed size of 0 by 0 with an item height of 24 gives 0 by
    // 24. The width may stay 0, since the body sizes rows from their limits and the columns.
    if (size.cy == 0 && m_pOwner) {
        if (TListInfo* info = m_pOwner->GetListAppearance()) size.cy = info->nItemHeight;
    }
    return size;
}

bool CListContainerElementUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    PaintItemBackground(hDC, m_rcItem);
    return CContainerUI::Paint(hDC, rcPaint, pStopControl);
}

void CListContainerElementUI::PaintItemBackground(HDC hDC, const RECT& rcItem)
{
    if (!m_pOwner) return;
    const TListItemState state = {m_iPaintIndex, m_bSelected, (m_uButtonState & ButtonStateHot) != 0, IsEnabled()};
    PaintListItemBackground(*this, hDC, rcItem, m_pOwner->GetListAppearance(), state, m_diBk);
}

int CListContainerElementUI::GetIndex() const
{
    return m_iIndex;
}

void CListContainerElementUI::SetIndex(int iIndex)
{
    // Has to match the row's place in the list: Select and Expand pass this number on, and a stale
    // one would address another row.
    m_iIndex = iIndex;
}

int CListContainerElementUI::GetPaintIndex() const
{
    return m_iPaintIndex;
}

void CListContainerElementUI::SetPaintIndex(int iIndex)
{
    m_iPaintIndex = iIndex;
}

IListOwnerUI* CListContainerElementUI::GetOwner()
{
    return m_pOwner;
}

void CListContainerElementUI::SetOwner(CControlUI* pOwner)
{
    if (pOwner) m_pOwner = static_cast<IListOwnerUI*>(pOwner->QueryByName(L"IListOwner"));
}

bool CListContainerElementUI::IsSelected() const
{
    return m_bSelected;
}

bool CListContainerElementUI::Select(bool bSelect, bool bTriggerEvent)
{
    return SelectListItem(*this, m_bSelected, m_pOwner, m_iIndex, bSelect, bTriggerEvent);
}

bool CListContainerElementUI::IsExpanded() const
{
    return m_bExpanded;
}

bool CListContainerElementUI::Expand(bool bExpand)
{
    if (!m_pOwner) return false;
    if (bExpand == m_bExpanded) return true;
    // Set before the owner is asked, so a nested Expand with the same value ends at the test above
    // instead of recursing.
    m_bExpanded = bExpand;
    // A row that is not expandable changes its flag silently and reports success, without asking
    // the owner.
    if (!m_bExpandable) return true;
    if (!m_pOwner->ExpandItem(m_iIndex, bExpand)) return false;
    if (m_pManager) m_pManager->RaiseNotification(this, bExpand ? L"itemexpand" : L"itemcollapse");
    return true;
}

void CListContainerElementUI::DrawItemText(HDC /*hDC*/, const RECT& /*rcItem*/) {}

void CListContainerElementUI::SetExpandable(bool bExpandable)
{
    m_bExpandable = bExpandable;
}

}  // namespace VexaUI
