// The simple list item's base.
#include "ui/lists/ListElement.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// Holds the row state shared by the simple list items and connects them to the owning list.
// Activation input is handled here, while other events go to the owner, or to the control base
// when there is none. Selection runs through SelectListItem with the stored owner and index, so
// both should be set before it. This class clears the hot bit but does not set it; background
// painting combines that bit with selection, enabled state and paint index.
CListElementUI::CListElementUI()
    : m_iIndex(-1), m_iPaintIndex(0), m_bSelected(false), m_uButtonState(0), m_pOwner(nullptr)
{
}

LPCWSTR CListElementUI::GetTypeName() const
{
    return L"ListElement";
}

void* CListElementUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"IListItem") == 0) return static_cast<IListItemUI*>(this);
    if (pstrName && wcscmp(pstrName, L"ListElement") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

UINT CListElementUI::GetInputFlags()
{
    return ControlFlagListItem;
}

bool CListElementUI::Activate()
{
    // A refusal by the base ends here without a notification.
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->RaiseNotification(this, L"itemactivate");
    return true;
}

void CListElementUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // Runs after the base call so that it sees the new visibility.
    DropHiddenSelection(*this, m_bSelected, m_pOwner);
}

void CListElementUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled()) m_uButtonState = 0;
}

void CListElementUI::HandleEvent(TUIEvent& event)
{
    // The range test relies on the mouse events lying together in the event enumeration, move
    // first and wheel last.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->OwnerHandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    if (ActivateListItemByInput(*this, event)) return;
    if (m_pOwner)
        m_pOwner->OwnerHandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListElementUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"selected") == 0)
        Select(wcscmp(pstrValue, L"true") == 0, true);
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

int CListElementUI::GetIndex() const
{
    return m_iIndex;
}

void CListElementUI::SetIndex(int iIndex)
{
    m_iIndex = iIndex;
}

int CListElementUI::GetPaintIndex() const
{
    return m_iPaintIndex;
}

void CListElementUI::SetPaintIndex(int iIndex)
{
    m_iPaintIndex = iIndex;
}

IListOwnerUI* CListElementUI::GetOwner()
{
    return m_pOwner;
}

void CListElementUI::SetOwner(CControlUI* pOwner)
{
    // A null owner is ignored, so the earlier pointer stays.
    if (pOwner) m_pOwner = static_cast<IListOwnerUI*>(pOwner->QueryByName(L"IListOwner"));
}

bool CListElementUI::IsSelected() const
{
    return m_bSelected;
}

bool CListElementUI::Select(bool bSelect, bool bTriggerEvent)
{
    return SelectListItem(*this, m_bSelected, m_pOwner, m_iIndex, bSelect, bTriggerEvent);
}

bool CListElementUI::IsExpanded() const
{
    return false;
}

bool CListElementUI::Expand(bool /*bExpand*/)
{
    // False tells the caller that nothing changed, also for a request to collapse.
    return false;
}

void CListElementUI::PaintItemBackground(HDC hDC, const RECT& rcItem)
{
    // Without an owner there is no appearance record to paint from.
    if (!m_pOwner) return;
    const TListItemState state = {m_iPaintIndex, m_bSelected, (m_uButtonState & ButtonStateHot) != 0, IsEnabled()};
    PaintListItemBackground(*this, hDC, rcItem, m_pOwner->GetListAppearance(), state, m_diBk);
}

}  // namespace VexaUI
