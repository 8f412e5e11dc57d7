// Sizing rules that the layouts share: clamping a child's extent, the limit a
// child sets on the space offered to it, and forgetting the scroll ranges of
// a layout whose size changes.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;
class CContainerUI;

// Raised to the minimum first, then lowered to the maximum, so a maximum
// below the minimum wins.
int ClampExtent(int value, int minimum, int maximum);
// The fixed width when there is one, else the maximum width.
int LimitWidth(const CControlUI& control);
// The fixed height when there is one, else the maximum height.
int LimitHeight(const CControlUI& control);
// Before a layout takes the rectangle rcNew: a visible horizontal bar loses
// its range when the width changes, a visible vertical bar when the height
// changes (which also brings its position back to 0). The pass that follows
// computes the ranges again.
void ResetScrollRangesOnResize(CContainerUI& layout, const RECT& rcNew);

}  // namespace VexaUI
