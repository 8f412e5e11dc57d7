// What the client's small dialogs (the login window and the account
// dialogs) share in their message handling.
#pragma once

#include <windows.h>

namespace VexaUI {
class CWindowWnd;
}

// WM_SYSCOMMAND of a small dialog: SC_CLOSE closes it with result 0,
// SC_KEYMENU is swallowed (no system menu by the Alt key), every other
// command goes to the window's base handling. The answer is the message's
// result.
LRESULT SmallDialogSysCommand(VexaUI::CWindowWnd& window, WPARAM wParam, LPARAM lParam);
