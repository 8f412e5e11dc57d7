// The repaint, the state background, the selection and the input that
// every list item uses.
#include "ui/lists/ListItem.h"

#include "ui/controls/ButtonState.h"
#include "ui/controls/Container.h"
#include "ui/core/DestroyWatch.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Holds the behaviour that list items share as free functions, so items of different base classes
// can use it. The items keep their own selected flag and button state and pass them in by
// reference. Input leads to a notification, then to the item's Select, and SelectListItem passes a
// selection on to the owner. Repainting comes before each of these calls out, because a receiver
// may remove the item.
void InvalidateListItem(CControlUI* pControl)
{
    if (!pControl || !pControl->IsVisible()) return;
    CControlUI* parent = pControl->GetParent();
    auto* container = parent ? static_cast<CContainerUI*>(parent->QueryByName(L"Container")) : nullptr;
    if (!container) {
        pControl->Invalidate();
        return;
    }
    RECT client = container->GetPos();
    const RECT inset = container->GetInset();
    // Shrinks the container to what its items can show in: right edge 200, inset 2 and a visible
    // bar 16 wide leave 182.
    client.left += inset.left;
    client.top += inset.top;
    client.right -= inset.right;
    client.bottom -= inset.bottom;
    CScrollBarUI* vbar = container->GetVerticalScrollBar();
    if (vbar && vbar->IsVisible()) client.right -= vbar->GetFixedWidth();
    CScrollBarUI* hbar = container->GetHorizontalScrollBar();
    if (hbar && hbar->IsVisible()) client.bottom -= hbar->GetFixedHeight();

    RECT rc;
    if (!::IntersectRect(&rc, &pControl->GetPos(), &client)) return;
    // Starts above the parent, whose area is already cut down in client. IntersectRect returns
    // zero for an empty overlap, which ends the work early.
    for (CControlUI* ancestor = parent->GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (!::IntersectRect(&rc, &rc, &ancestor->GetPos())) return;
    if (CWindowManagerUI* manager = pControl->GetManager()) manager->Invalidate(rc);
}

void PaintListItemBackground(CControlUI& item, HDC hDC, const RECT& rcItem, TListInfo* pInfo,
                             const TListItemState& state, TImageSpec& ownBkImage)
{
    if (!pInfo) return;
    const bool oddAlternate = pInfo->bAlternateBk && (state.iPaintIndex % 2) != 0;

    DWORD color = oddAlternate ? 0 : pInfo->dwBkColor;
    // Later lines override earlier ones, so disabled wins. A winning colour of 0 means no fill,
    // not a return to the weaker state's colour.
    if (state.bHot) color = pInfo->dwHotBkColor;
    if (state.bSelected) color = pInfo->dwSelectedBkColor;
    if (!state.bEnabled) color = pInfo->dwDisabledBkColor;
    if (color != 0) CRenderer::FillColor(hDC, rcItem, item.GetAdjustColor(color));

    // Unlike the colours, images fall through when one does not draw: a selected and hot row
    // without a selected image gets the selected colour under the hot image.
    if (!state.bEnabled && item.DrawImage(hDC, pInfo->diDisabled)) return;
    if (state.bSelected && item.DrawImage(hDC, pInfo->diSelected)) return;
    if (state.bHot && item.DrawImage(hDC, pInfo->diHot)) return;
    if (item.DrawImage(hDC, ownBkImage)) return;
    if (!oddAlternate) item.DrawImage(hDC, pInfo->diBk);
}

bool SelectListItem(CControlUI& control, bool& selected, IListOwnerUI* pOwner, int index, bool bSelect,
                    bool bTriggerEvent)
{
    if (!control.IsEnabled()) return false;
    if (bSelect == selected) return true;
    // Set before the owner is told, so that a repeated Select from there ends at the comparison
    // above.
    selected = bSelect;
    // Before the owner is told: its "itemselect" listeners may remove the item.
    InvalidateListItem(&control);
    // Clearing the flag is not reported, so a caller that deselects must update the owner itself.
    if (bSelect && pOwner) pOwner->SelectItem(index, true, bTriggerEvent);
    return true;
}

void DropHiddenSelection(CControlUI& control, bool& selected, IListOwnerUI* pOwner)
{
    if (control.IsVisible() || !selected) return;
    // Written directly, because SelectListItem would refuse a disabled control.
    selected = false;
    if (pOwner) pOwner->SelectItem(-1, false, true);
}

bool ActivateListItemByInput(CControlUI& control, TUIEvent& event)
{
    if (event.Type == UIEVENT_DBLCLICK) {
        if (control.IsEnabled()) {
            InvalidateListItem(&control);
            control.Activate();
        }
        return true;
    }
    if (event.Type == UIEVENT_KEYDOWN && event.chKey == VK_RETURN && control.IsKeyboardEnabled() &&
        control.IsEnabled()) {
        InvalidateListItem(&control);
        control.Activate();
        return true;
    }
    // An Enter that activates nothing is left for the caller to pass on.
    return false;
}

bool HandleListRowMouse(CControlUI& control, IListItemUI& item, CWindowManagerUI* manager, const RECT& rcItem,
                        UINT& buttonState, TUIEvent& event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (control.IsEnabled()) {
            // Repainted first: the receivers of "itemclick" and then of the
            // owner's "itemselect" may remove the row or destroy its owner,
            // and the row is not touched after either.
            InvalidateListItem(&control);
            if (manager) {
                // The watch must exist before the notification, as the row itself cannot be asked
                // once it is destroyed.
                CDestroyWatch watch(&control);
                manager->RaiseNotification(&control, L"itemclick");
                if (watch.Destroyed()) return true;
            }
            item.Select(true, true);
        }
        // A press on a disabled row is used up as well, so it does not reach the owner.
        return true;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
        return true;
    case UIEVENT_MOUSEENTER:
        // Testing the bit first avoids a repaint when the row is already hot.
        if (::PtInRect(&rcItem, event.ptMouse) && control.IsEnabled() && (buttonState & ButtonStateHot) == 0) {
            buttonState |= ButtonStateHot;
            InvalidateListItem(&control);
        }
        return false;
    case UIEVENT_MOUSELEAVE:
        if (::PtInRect(&rcItem, event.ptMouse)) {
            if (manager) manager->AddMouseLeaveListener(&control);
            return true;
        }
        if (control.IsEnabled() && (buttonState & ButtonStateHot) != 0) {
            buttonState &= ~ButtonStateHot;
            InvalidateListItem(&control);
        }
        if (manager) manager->RemoveMouseLeaveListener(&control);
        return false;
    default:
        return false;
    }
}

}  // namespace VexaUI
