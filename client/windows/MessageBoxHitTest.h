// The hit test of the client's message boxes: the drag band at the top moves
// the box unless the point is over a button.
#pragma once

#include <windows.h>

namespace VexaUI {
class CWindowManagerUI;
}

// The drag band's height, set as the boxes' caption rectangle.
const int kMessageBoxDragBand = 35;

// lParam holds the point in screen coordinates. HTCAPTION inside the
// manager's caption rectangle over a control whose class is not "Button";
// HTCLIENT everywhere else.
LRESULT MessageBoxNcHitTest(HWND window, VexaUI::CWindowManagerUI& manager, LPARAM lParam);
