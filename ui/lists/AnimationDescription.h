// The image description of the animation controls ("file='a.gif'
// dest='0,0,60,60' mask='#FFFF00FF' ..."), parsed into the control's
// background-image record.
#pragma once

#include <windows.h>

#include "ui/core/ImageSpec.h"

namespace VexaUI {

// Sets the record's description and image name to the whole text, then reads
// key='value' pairs from the start: "file" (image name), "dest", "source",
// "corner" or "scale9" (four numbers each), "fade", "hole", "xtiled",
// "ytiled"; "mask" (hexadecimal colour, '#' optional) goes to *mask. A pair
// without '=' or its quotes, or one not followed by a space, ends the
// reading; what was read stays. Empty values and other keys are skipped; keys
// not given keep the record's values.
void ParseAnimationDescription(LPCWSTR text, TImageSpec& spec, DWORD* mask);

}  // namespace VexaUI
