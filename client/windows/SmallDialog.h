// What the client's small windows (the message boxes, the login window and
// the account dialogs) share in their message handling.
#pragma once

#include <windows.h>

#include <string>

namespace VexaUI {
class CControlUI;
class CWindowManagerUI;
class CWindowWnd;
class INotifyUI;
struct TNotifyMsg;
}  // namespace VexaUI

// The tip line's timer: a tip is cleared this long after it was shown.
const UINT TIMER_TIP_CLEAR = 4098;
const UINT kTipClearMs = 7000;

// WM_CREATE of a small window: the frame's caption style goes (the layout
// draws the whole window), the manager takes the window, with dragBand > 0
// as its caption band, and builds the layout from the skin archive; the
// root and the listener are attached only when the layout was built (else
// the window stays empty).
void CreateSmallWindow(HWND window, VexaUI::CWindowManagerUI& manager, const wchar_t* layout,
                       VexaUI::INotifyUI* listener, int dragBand = 0);

// The frame messages of a small window: nothing for WM_NCCALCSIZE,
// WM_NCPAINT and WM_NCLBUTTONDBLCLK (no frame is computed or drawn, a double
// click on the band does nothing), MessageBoxNcHitTest for WM_NCHITTEST and
// SmallDialogSysCommand for WM_SYSCOMMAND. True, with result set, for those
// messages; false for every other one.
bool HandleSmallWindowFrame(VexaUI::CWindowWnd& window, VexaUI::CWindowManagerUI& manager, UINT uMsg, WPARAM wParam,
                            LPARAM lParam, LRESULT& result);

// The whole message handling of a message box: the small window of layout
// with the drag band (MessageBoxHitTest.h) as its caption, its frame
// messages, Escape closing it with 0 (Enter on a focused button presses
// nothing), and the rest to the manager, then to the window's base handling.
LRESULT HandleMessageBoxMessage(VexaUI::CWindowWnd& box, VexaUI::CWindowManagerUI& manager, const wchar_t* layout,
                                VexaUI::INotifyUI* listener, UINT uMsg, WPARAM wParam, LPARAM lParam);

// WM_SYSCOMMAND of a small dialog: SC_CLOSE closes it with result 0,
// SC_KEYMENU is swallowed (no system menu by the Alt key), every other
// command goes to the window's base handling. The answer is the message's
// result.
LRESULT SmallDialogSysCommand(VexaUI::CWindowWnd& window, WPARAM wParam, LPARAM lParam);

// A "timer" notification of a small dialog: TIMER_TIP_CLEAR stops the
// sender's timers and clears the tip line (when there is one); other timers
// are ignored.
void OnSmallDialogTimer(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, const VexaUI::TNotifyMsg& msg);

// Shows text on a small dialog's tip line for 7 s: red (0xFFFF0000) for an
// error, else 0xFF299ABA; the line's timers stop first, and an empty text
// only clears the line. The window clears the line when TIMER_TIP_CLEAR
// fires. Nothing without a tip line.
void ShowSmallDialogTip(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, bool error,
                        const std::wstring& text);
