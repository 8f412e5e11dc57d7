// A vertical stack of list items, the base of a list's item area and of a
// combo box's drop-down body: it numbers the visible items for alternate row
// backgrounds and draws the owner's line under each of them.
#pragma once

#include <windows.h>

#include "ui/controls/VerticalLayout.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

class CListItemStackUI : public CVerticalLayoutUI {
public:
    // pAppearanceOwner lends the list appearance; null paints a plain stack.
    explicit CListItemStackUI(IListOwnerUI* pAppearanceOwner);

    // Itself as a control, then the children (each visible list item gets
    // the next paint index, hidden items and other controls do not count,
    // and a line under it when the appearance asks for one), then the scroll
    // bars. False when the stop control was reached.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

private:
    IListOwnerUI* m_pAppearanceOwner;
};

}  // namespace VexaUI
