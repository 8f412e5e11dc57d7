// The driver of the client's scenario tests: finds the client's windows,
// asks the probe of the client's test build about controls by name
// (ProbeProtocol.h), clicks controls with real mouse messages at their
// centre, types keys, posts raw messages, reads the clipboard and answers
// message boxes, ours and the system's.
#pragma once

#include <windows.h>

#include <map>
#include <vector>
#include <string>

#include "TestDeadline.h"

namespace vexatest {

// One control as the probe described it; found is false when the window has
// no control of that name (or the probe did not answer).
struct ControlState {
    bool found = false;
    std::wstring cls;
    std::wstring text;
    bool visible = false;
    bool enabled = false;
    bool selected = false;
    bool focused = false;
    unsigned long long tag = 0;
    std::wstring userdata;
    RECT pos = {0, 0, 0, 0};
    bool laidOut = false;    // no layout pass of the window is due to move it
    int count = -1;          // children of a container; -1 for other controls
    unsigned textColor = 0;  // AARRGGBB of a label; 0 for other controls
    std::wstring bkimage;    // the background image description
};

// A menu item as the probe recorded it when its window opened the menu.
struct MenuItem {
    UINT id = 0;
    bool checked = false;
    std::wstring text;
};

class ClientDriver {
public:
    ClientDriver();
    ~ClientDriver();
    ClientDriver(const ClientDriver&) = delete;
    ClientDriver& operator=(const ClientDriver&) = delete;

    // The waits below are for what must happen: each lasts at least atLeastMs
    // and then as long as the test's time allows (TestDeadline.h), and ends
    // at once when it can no longer succeed (process pid has ended, the
    // window has gone). The No...Within checks are for what must NOT
    // happen: short, for the fixed time given.

    // The first visible-or-not top-level window of that class (and title, when
    // given) of process pid (any process for 0), once it exists; null else.
    static HWND WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD atLeastMs = kMustHappenMs);
    // The same, but only a visible window counts.
    static HWND WaitForVisibleWindow(const wchar_t* cls, const wchar_t* title, DWORD pid,
                                     DWORD atLeastMs = kMustHappenMs);
    // Such a window now, without waiting; null when there is none.
    static HWND FindNow(const wchar_t* cls, const wchar_t* title, DWORD pid, bool visibleOnly);
    // Whether no such visible window shows within ms.
    static bool NoVisibleWindowWithin(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD ms);
    // A window that may show or not: the one that shows within ms (short and
    // fixed), or null.
    static HWND VisibleWindowWithin(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD ms);
    // Waits until pred() holds, checking every 50 ms; its last answer.
    static bool WaitUntil(bool (*pred)(void*), void* data, DWORD atLeastMs = kMustHappenMs);

    // One argument of a request, escaped (line breaks, backslashes).
    static std::wstring Arg(const std::wstring& value);
    // The probe's raw answer as key/value pairs (empty when nothing answered).
    std::map<std::wstring, std::wstring> Ask(HWND window, const std::wstring& request);
    ControlState Query(HWND window, const std::wstring& name);
    // A descendant of the named control by child indices joined with "/".
    ControlState QueryChild(HWND window, const std::wstring& name, const std::wstring& path);
    // Waits until the named control's state satisfies check (false when the
    // window has gone).
    bool WaitForControl(HWND window, const std::wstring& name, bool (*check)(const ControlState&),
                        DWORD atLeastMs = kMustHappenMs);
    std::vector<MenuItem> LastMenu(HWND window);

    // Mouse move, left button down and up posted at the control's centre, so
    // the window's own hit test finds the control, once it is visible and laid
    // out and (in a shown window) no layout pass that could move it is due.
    // False when it is not visible and placed in time (as a wait for what
    // must happen) or the window has gone.
    bool Click(HWND window, const std::wstring& name);
    // The same for a descendant (see QueryChild).
    bool ClickChild(HWND window, const std::wstring& name, const std::wstring& path);
    // The control's centre in screen coordinates (for real input), once placed.
    bool CentreOnScreen(HWND window, const std::wstring& name, POINT& out);
    // WM_KEYDOWN / WM_KEYUP of a virtual key to the window.
    static void PostKey(HWND window, UINT vk);
    // WM_CHAR of each character to the focused window of the window's thread.
    static void TypeText(HWND window, const std::wstring& text);
    static bool PostRaw(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The registered "TaskbarCreated" message.
    static UINT TaskbarCreated();
    static std::wstring ClipboardText();

    // Our message box (class "CMsgBoxWnd" or "CVipMsgBoxWnd") of process pid
    // once it shows; one showing now; whether none shows within ms.
    static HWND WaitForOwnBox(const wchar_t* cls, DWORD pid, DWORD atLeastMs = kMustHappenMs);
    static HWND OwnBoxNow(const wchar_t* cls, DWORD pid);
    static bool NoOwnBoxWithin(const wchar_t* cls, DWORD pid, DWORD ms);
    // The system's message box ("#32770") of process pid, its text, and an
    // answer by button id (IDOK, IDCANCEL ...).
    static HWND WaitForSystemBox(DWORD pid, DWORD atLeastMs = kMustHappenMs);
    static bool NoSystemBoxWithin(DWORD pid, DWORD ms);
    static std::wstring SystemBoxText(HWND box);
    static bool AnswerSystemBox(HWND box, int buttonId);

    // Real X input through xdotool on the display the tests use: a left click
    // at a screen point.
    static bool XClick(POINT screen);
    // Left clicks at each point in turn, by one xdotool run: the windows get
    // them in this order (two runs side by side could swap them).
    static bool XClicks(const std::vector<POINT>& screen);
    // Moves the pointer back to the screen's far corner, where every test
    // finds it, and waits until it is there. A pointer left over a window
    // would hover what opens under it, such as the tray's menu, which opens
    // where the pointer is.
    static bool XPark();

private:
    // Runs xdotool with these arguments on the display the tests use.
    static bool XDo(const std::wstring& arguments);
    static LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    ControlState ToState(std::map<std::wstring, std::wstring> reply);
    // The control (or its descendant by path) once placed by a layout, or as
    // it is when still hidden, missing or unplaced when the wait is over.
    ControlState Placed(HWND window, const std::wstring& name, const std::wstring* path);
    static bool ClickState(HWND window, const ControlState& state);
    HWND reply_ = nullptr;
    std::wstring lastReply_;
    bool replied_ = false;
};

}  // namespace vexatest
