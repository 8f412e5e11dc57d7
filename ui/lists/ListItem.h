// What every list item of the framework shares: its input flag, its repaint,
// its state background, its selection and input, and the look-up of its
// IListItemUI face.
#pragma once

#include <windows.h>

#include "ui/core/Control.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

// GetInputFlags bit of list items. The manager tests only the Tab-stop and
// cursor bits; this one keeps an item from being taken for inert background.
const UINT ControlFlagListItem = 0x00000004;

// The control's IListItemUI face, or null (also for a null control).
inline IListItemUI* AsListItem(CControlUI* pControl)
{
    return pControl ? static_cast<IListItemUI*>(pControl->QueryByName(L"IListItem")) : nullptr;
}

// Repaints the part of an item that its container's client area and every
// further ancestor show: an item scrolled out of view repaints nothing.
// Nothing for a hidden item; without a container parent the plain
// CControlUI::Invalidate.
void InvalidateListItem(CControlUI* pControl);

// The state of an item as its background shows it.
struct TListItemState {
    int iPaintIndex;
    bool bSelected;
    bool bHot;
    bool bEnabled;
};

// The owner's state background of an item: the item colour (none on rows
// with an odd paint index when alternate rows are on), replaced by the hot,
// selected and disabled colours in that order of precedence; then the
// first image that draws of: disabled, selected, hot, the item's own
// background image, the owner's item image (not on odd alternate rows).
// Nothing without an owner appearance.
void PaintListItemBackground(CControlUI& item, HDC hDC, const RECT& rcItem, TListInfo* pInfo,
                             const TListItemState& state, TImageSpec& ownBkImage);

// Select of an item: false while the control is disabled; true at once when
// selected already matches bSelect. Otherwise the flag changes and the item
// repaints, and only a selection is passed on to the owner, which then
// selects index.
bool SelectListItem(CControlUI& control, bool& selected, IListOwnerUI* pOwner, int index, bool bSelect,
                    bool bTriggerEvent);

// After SetVisible: a hidden item that was selected is no longer, and the
// owner's selection is cleared.
void DropHiddenSelection(CControlUI& control, bool& selected, IListOwnerUI* pOwner);

// A double click, or Enter while the keyboard reaches the control, activates
// an enabled item (repainted first). True when the event was used up: every
// double click and an Enter that activated.
bool ActivateListItemByInput(CControlUI& control, TUIEvent& event);

// The mouse over a row that takes presses itself: a left or right press on an
// enabled row repaints it, raises "itemclick" (from control, through
// manager) and selects item, unless a receiver of "itemclick" destroyed the
// row; nothing of the row is used after either notification. Moves and
// releases end there; entering an enabled row sets the hot bit; a leave
// reported inside rcItem only waits for the real one, a real leave clears
// the hot bit. True when the event was used up (the row may be gone then);
// false when it goes on (to the owner as a rule).
bool HandleListRowMouse(CControlUI& control, IListItemUI& item, CWindowManagerUI* manager, const RECT& rcItem,
                        UINT& buttonState, TUIEvent& event);

}  // namespace VexaUI
