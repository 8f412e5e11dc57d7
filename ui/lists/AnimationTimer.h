// The control timer of the animated controls.
#pragma once

#include <windows.h>

namespace VexaUI {

// Frames of the GIF and APNG players and their buttons, ticks of the spinner
// and of the rotating image.
const UINT TIMER_ANIMATION = 100;

}  // namespace VexaUI
