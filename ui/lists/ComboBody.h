// The scrolling body of a combo box's drop-down: a stack of the combo box's
// items painted with its list appearance.
#pragma once

#include <windows.h>

#include "ui/lists/ListItemStack.h"

namespace VexaUI {

class CComboUI;

class CComboBodyUI : public CListItemStackUI {
public:
    // pOwner lends the list appearance; null paints a plain stack.
    explicit CComboBodyUI(CComboUI* pOwner);
};

}  // namespace VexaUI
