// Sizing rules that the layouts share: clamping a child's extent and the
// limit a child sets on the space offered to it.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;

// Raised to the minimum first, then lowered to the maximum, so a maximum
// below the minimum wins.
int ClampExtent(int value, int minimum, int maximum);
// The fixed width when there is one, else the maximum width.
int LimitWidth(const CControlUI& control);
// The fixed height when there is one, else the maximum height.
int LimitHeight(const CControlUI& control);

}  // namespace VexaUI
