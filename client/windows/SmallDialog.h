// What the client's small dialogs (the login window and the account
// dialogs) share in their message handling.
#pragma once

#include <windows.h>

#include <string>

namespace VexaUI {
class CControlUI;
class CWindowManagerUI;
class CWindowWnd;
}  // namespace VexaUI

// The tip line's timer: a tip is cleared this long after it was shown.
const UINT TIMER_TIP_CLEAR = 4098;
const UINT kTipClearMs = 7000;

// WM_SYSCOMMAND of a small dialog: SC_CLOSE closes it with result 0,
// SC_KEYMENU is swallowed (no system menu by the Alt key), every other
// command goes to the window's base handling. The answer is the message's
// result.
LRESULT SmallDialogSysCommand(VexaUI::CWindowWnd& window, WPARAM wParam, LPARAM lParam);

// Shows text on a small dialog's tip line for 7 s: red (0xFFFF0000) for an
// error, else 0xFF299ABA; the line's timers stop first, and an empty text
// only clears the line. The window clears the line when TIMER_TIP_CLEAR
// fires. Nothing without a tip line.
void ShowSmallDialogTip(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, bool error,
                        const std::wstring& text);
