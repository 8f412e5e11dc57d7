// The state bits a control's painting reads from the control itself.
#include "ui/controls/ButtonState.h"

#include "ui/core/Control.h"

namespace VexaUI {

UINT WithLiveFocusAndEnabled(const CControlUI& control, UINT uState)
{
    if (control.IsFocused())
        uState |= ButtonStateFocused;
    else
        uState &= ~ButtonStateFocused;
    if (!control.IsEnabled())
        uState |= ButtonStateDisabled;
    else
        uState &= ~ButtonStateDisabled;
    return uState;
}

}  // namespace VexaUI
