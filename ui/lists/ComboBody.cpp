// The drop-down body: the item stack with the combo box's appearance.
#include "ui/lists/ComboBody.h"

#include "ui/lists/Combo.h"

namespace VexaUI {

CComboBodyUI::CComboBodyUI(CComboUI* pOwner) : CListItemStackUI(pOwner) {}

}  // namespace VexaUI
