// The timer id of the self-drawn caret in layered windows, where the system
// caret is not shown: a native timer of an edit's window, a control timer of
// a rich edit.
#pragma once

#include <windows.h>

namespace VexaUI {

const UINT TIMER_CARET = 20;

}  // namespace VexaUI
