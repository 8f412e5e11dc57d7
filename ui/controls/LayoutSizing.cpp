// Sizing rules that the layouts share.
#include "ui/controls/LayoutSizing.h"

#include "ui/core/Control.h"

namespace VexaUI {

// Clamps an extent and picks the width or height limit a control sets.
int ClampExtent(int value, int minimum, int maximum)
{
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

int LimitWidth(const CControlUI& control)
{
    // A fixed width of 0 or less counts as not set, and the maximum applies.
    return control.GetFixedWidth() > 0 ? control.GetFixedWidth() : control.GetMaxWidth();
}

int LimitHeight(const CControlUI& control)
{
    return control.GetFixedHeight() > 0 ? control.GetFixedHeight() : control.GetMaxHeight();
}

}  // namespace VexaUI
