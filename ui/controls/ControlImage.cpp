// The image description setter shared by the controls.
#include "ui/controls/ControlImage.h"

#include "ui/core/Control.h"
#include "ui/core/ImageSpec.h"

namespace VexaUI {

void SetControlImage(CControlUI& control, TImageSpec& image, LPCWSTR pStrImage)
{
    if (image.sDrawString == pStrImage && image.pImageInfo) return;
    image.Clear();
    image.sDrawString = pStrImage;
    control.Invalidate();
}

}  // namespace VexaUI
