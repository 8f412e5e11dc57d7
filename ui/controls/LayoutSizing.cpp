// Sizing rules that the layouts share.
#include "ui/controls/LayoutSizing.h"

#include "ui/controls/Container.h"

namespace VexaUI {

int ClampExtent(int value, int minimum, int maximum)
{
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

int LimitWidth(const CControlUI& control)
{
    return control.GetFixedWidth() > 0 ? control.GetFixedWidth() : control.GetMaxWidth();
}

int LimitHeight(const CControlUI& control)
{
    return control.GetFixedHeight() > 0 ? control.GetFixedHeight() : control.GetMaxHeight();
}

void ResetScrollRangesOnResize(CContainerUI& layout, const RECT& rcNew)
{
    const RECT& rcOld = layout.GetPos();
    // The bars are reached through their attribute table, so the layouts
    // depend on nothing of the bar class beyond its control face.
    CControlUI* horizontal = layout.GetHorizontalScrollBar();
    if (horizontal && horizontal->IsVisible() && rcNew.right - rcNew.left != rcOld.right - rcOld.left)
        horizontal->SetAttribute(L"range", L"0");
    CControlUI* vertical = layout.GetVerticalScrollBar();
    if (vertical && vertical->IsVisible() && rcNew.bottom - rcNew.top != rcOld.bottom - rcOld.top)
        vertical->SetAttribute(L"range", L"0");
}

}  // namespace VexaUI
