// The scrolling body of a combo box's drop-down: a vertical stack of the
// combo box's items that numbers the visible items for alternate row
// backgrounds and draws the list appearance's line under each of them.
#pragma once

#include <windows.h>

#include "ui/controls/VerticalLayout.h"

namespace VexaUI {

class CComboUI;

class CComboBodyUI : public CVerticalLayoutUI {
public:
    // pOwner lends the list appearance; null paints a plain stack.
    explicit CComboBodyUI(CComboUI* pOwner);

    // Itself as a control, then the children (each visible list item gets
    // the next paint index, and a line under it when the appearance asks
    // for one), then the scroll bars. False when the stop control was reached.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

private:
    CComboUI* m_pOwner;
};

}  // namespace VexaUI
