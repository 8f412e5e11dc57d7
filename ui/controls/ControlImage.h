// The rule every control keeps for its image descriptions.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;
struct TImageSpec;

// Sets one of control's image descriptions: nothing when it is unchanged and
// loaded, else the image is dropped, the description stored and the control
// repainted.
void SetControlImage(CControlUI& control, TImageSpec& image, LPCWSTR pStrImage);

}  // namespace VexaUI
