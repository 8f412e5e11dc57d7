// State bits of pressable parts, shared by the buttons, options, sliders and
// the scroll bar's buttons and thumb.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;

const UINT ButtonStateFocused = 0x01;
const UINT ButtonStateSelected = 0x02;
const UINT ButtonStateDisabled = 0x04;
const UINT ButtonStateHot = 0x08;
const UINT ButtonStatePushed = 0x10;
const UINT ButtonStateCaptured = 0x40;

// uState with its focused and disabled bits taken from the control as it is
// now, for painting.
UINT WithLiveFocusAndEnabled(const CControlUI& control, UINT uState);

}  // namespace VexaUI
