// What the controls that open a native child window over themselves (the
// edit, the date field) share: where the window may show, its placement and
// how it closes
// when it loses the keyboard focus.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;
class CWindowManagerUI;

// rc cut by the client area of every ancestor of the control; empty when an
// ancestor is hidden or nothing is left.
RECT ClipToAncestors(const CControlUI& control, RECT rc);

// Moves the native window hWnd over rc and shows it, or hides it when rc is
// empty; it never takes the activation.
void PlaceNativeChild(HWND hWnd, const RECT& rc);

// The native window hWnd lost the keyboard focus (wParam, lParam of
// WM_KILLFOCUS): tells the manager's window, unless the focus went to it,
// then closes hWnd. The close may delete the window's object: the caller
// touches nothing of it afterwards.
void CloseOnLostFocus(HWND hWnd, CWindowManagerUI* pManager, WPARAM wParam, LPARAM lParam);

}  // namespace VexaUI
