/*
 * Drives a client's windows from the test process: it finds top-level windows, asks them about
 * their controls and sends them input. A query goes out through Ask as WM_COPYDATA, ReplyProc
 * stores the answer in lastReply_, and Ask splits it into a map that ToState makes a ControlState.
 * Clicks first go through Placed, which repeats the query until the control can be hit. The driver
 * holds one reply at a time and its reply window belongs to the thread that built it, so queries
 * belong on that thread, one after another. Real pointer input goes through xdotool instead of
 * window messages.
 */
#include "ClientDriver.h"

#include <stdlib.h>

#include "ProbeProtocol.h"
#include "test_support.h"

namespace vexatest {

namespace {

const wchar_t kReplyClass[] = L"VexaProbeReply";

// Search terms and result of one enumeration. A null title or a pid of 0 matches any window; cls
// must be given.
struct FindInfo {
    const wchar_t* cls;
    const wchar_t* title;
    DWORD pid;
    bool visibleOnly;
    HWND found;
};

// TRUE tells EnumWindows to go on and FALSE to stop, so found is the first window that passes
// every test, and stays null if none does.
BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lParam)
{
    auto* info = reinterpret_cast<FindInfo*>(lParam);
    wchar_t cls[128] = {};
    GetClassNameW(hwnd, cls, 128);
    if (lstrcmpW(cls, info->cls) != 0) return TRUE;
    if (info->title) {
        wchar_t title[256] = {};
        GetWindowTextW(hwnd, title, 256);
        if (lstrcmpW(title, info->title) != 0) return TRUE;
    }
    if (info->pid) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != info->pid) return TRUE;
    }
    if (info->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
    info->found = hwnd;
    return FALSE;
}

HWND FindNowOf(const wchar_t* cls, const wchar_t* title, DWORD pid, bool visibleOnly)
{
    FindInfo info = {cls, title, pid, visibleOnly, nullptr};
    EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&info));
    return info.found;
}

// Whether process pid has ended (a window of it can no longer come). A pid
// that names no process has; one that cannot be opened otherwise is taken
// to run.
class ProcessEnd {
public:
    explicit ProcessEnd(DWORD pid)
    {
        // A pid of 0 stands for any process, so there is no end to watch and Ended() stays false.
        if (pid == 0) return;
        // The open handle keeps meaning this process even if its pid is given to another one after
        // it ends.
        process_ = OpenProcess(SYNCHRONIZE, FALSE, pid);
        gone_ = !process_ && GetLastError() == ERROR_INVALID_PARAMETER;
    }
    ~ProcessEnd()
    {
        if (process_) CloseHandle(process_);
    }
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;
    bool Ended() const { return gone_ || (process_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0); }

private:
    HANDLE process_ = nullptr;
    bool gone_ = false;
};

// For a window that must come. The wait is cut short when the process ends, so a crashed client
// does not cost the full time.
HWND FindWindowOf(const wchar_t* cls, const wchar_t* title, DWORD pid, bool visibleOnly, DWORD atLeastMs)
{
    const vexatest::MustHappen wait(atLeastMs);
    const ProcessEnd process(pid);
    for (;;) {
        if (HWND found = FindNowOf(cls, title, pid, visibleOnly)) return found;
        // Looks once more, because the window may have come between the search above and this
        // check.
        if (wait.Over() || process.Ended()) return FindNowOf(cls, title, pid, visibleOnly);
        Sleep(50);
    }
}

// Such a window if one shows within ms (a fixed time), else null.
HWND WindowWithin(const wchar_t* cls, const wchar_t* title, DWORD pid, bool visibleOnly, DWORD ms)
{
    // The search comes before the clock check, so even an ms of 0 looks once. The end of the
    // process does not shorten this wait.
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (HWND found = FindNowOf(cls, title, pid, visibleOnly)) return found;
        if (GetTickCount64() >= end) return nullptr;
        Sleep(20);
    }
}

// Undoes the escaping that Arg applies. It must be one pass from left to right: in \\n the two
// backslashes give one backslash and the n stays a letter, while replacing \n first would make a
// line break of it. A lone backslash at the end is kept.
std::wstring Unescape(const std::wstring& value)
{
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'\\' && i + 1 < value.size()) {
            const wchar_t next = value[++i];
            out += next == L'n' ? L'\n' : next == L'r' ? L'\r' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Reads "left,top,right,bottom": "10,20,110,50" fills all four fields. Parsing stops at the first
// number with no comma after it and leaves the rest 0, so an empty or cut text gives a rectangle
// that Placed does not take as a place.
RECT ParseRect(const std::wstring& text)
{
    RECT rc = {0, 0, 0, 0};
    LONG* fields[] = {&rc.left, &rc.top, &rc.right, &rc.bottom};
    const wchar_t* p = text.c_str();
    for (LONG* field : fields) {
        wchar_t* end = nullptr;
        *field = wcstol(p, &end, 10);
        if (*end != L',') break;
        p = end + 1;
    }
    return rc;
}

}  // namespace

ClientDriver::ClientDriver()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &ClientDriver::ReplyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kReplyClass;
    // For a second driver in the same process this fails because the class exists already; the
    // window below then uses the existing class.
    RegisterClassW(&wc);
    // A message-only window is never shown and EnumWindows does not list it, but it can receive
    // the reply.
    reply_ = CreateWindowExW(0, kReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // The window keeps this driver's address, so the object must stay where it is. Messages that
    // arrive during creation find null here, which ReplyProc checks.
    SetWindowLongPtrW(reply_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ClientDriver::~ClientDriver()
{
    // Windows lets only the creating thread destroy a window, so the driver must end on the thread
    // that built it.
    if (reply_) DestroyWindow(reply_);
}

LRESULT CALLBACK ClientDriver::ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        auto* self = reinterpret_cast<ClientDriver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        if (self && data && data->dwData == probe::kProbeReply) {
            // The sender's buffer is valid only during this message, so the text is copied. cbData
            // counts bytes: 10 bytes are 5 characters, and no terminator is needed.
            self->lastReply_.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
            self->replied_ = true;
            return 1;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Line breaks separate the parts of a request, so one inside a value has to be escaped. The
// backslash is escaped too, or a typed \n could not be told from a line break.
std::wstring ClientDriver::Arg(const std::wstring& value)
{
    std::wstring out;
    for (wchar_t c : value) {
        if (c == L'\\')
            out += L"\\\\";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
    return out;
}

HWND ClientDriver::WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD atLeastMs)
{
    return FindWindowOf(cls, title, pid, false, atLeastMs);
}

HWND ClientDriver::WaitForVisibleWindow(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD atLeastMs)
{
    return FindWindowOf(cls, title, pid, true, atLeastMs);
}

HWND ClientDriver::FindNow(const wchar_t* cls, const wchar_t* title, DWORD pid, bool visibleOnly)
{
    return FindNowOf(cls, title, pid, visibleOnly);
}

// A true result takes the full ms, since only the passing of time can show that no window came.
bool ClientDriver::NoVisibleWindowWithin(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD ms)
{
    return WindowWithin(cls, title, pid, true, ms) == nullptr;
}

HWND ClientDriver::VisibleWindowWithin(const wchar_t* cls, const wchar_t* title, DWORD pid, DWORD ms)
{
    return WindowWithin(cls, title, pid, true, ms);
}

bool ClientDriver::WaitUntil(bool (*pred)(void*), void* data, DWORD atLeastMs)
{
    const MustHappen wait(atLeastMs);
    for (;;) {
        if (pred(data)) return true;
        // Tests once more, for a condition that came true just as the time ran out.
        if (wait.Over()) return pred(data);
        Sleep(50);
    }
}

// Sends one request and returns the reply's key=value lines, or an empty map when the send fails
// or no reply came.
std::map<std::wstring, std::wstring> ClientDriver::Ask(HWND window, const std::wstring& request)
{
    std::map<std::wstring, std::wstring> out;
    // Cleared before sending, so the answer to an earlier request cannot pass for this one.
    replied_ = false;
    lastReply_.clear();
    COPYDATASTRUCT data = {};
    data.dwData = probe::kProbeRequest;
    // The size leaves out the terminator, so the receiver has to go by cbData.
    data.cbData = static_cast<DWORD>(request.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(request.c_str());
    DWORD_PTR result = 0;
    // The reply is sent back while this call waits, and handled meanwhile.
    // A window that has gone fails at once; a busy one answers in time.
    if (!SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(reply_), reinterpret_cast<LPARAM>(&data),
                             SMTO_NORMAL, MustHappenBound(10000), &result) ||
        !replied_)
        return out;
    size_t start = 0;
    while (start < lastReply_.size()) {
        size_t end = lastReply_.find(L'\n', start);
        if (end == std::wstring::npos) end = lastReply_.size();
        const std::wstring line = lastReply_.substr(start, end - start);
        const size_t eq = line.find(L'=');
        // Splits at the first = only, so text=a=b gives the key text and the value a=b. Unescaping
        // waits until the lines are split, or a line break inside a value would cut it in two. A
        // line without = is skipped.
        if (eq != std::wstring::npos) out[line.substr(0, eq)] = Unescape(line.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

// Takes the map by value because operator[] adds the keys it misses. An empty map, as Ask returns
// on failure, gives a state with found false.
ControlState ClientDriver::ToState(std::map<std::wstring, std::wstring> reply)
{
    ControlState state;
    state.found = reply[L"found"] == L"1";
    if (!state.found) return state;
    state.cls = reply[L"class"];
    state.text = reply[L"text"];
    state.visible = reply[L"visible"] == L"1";
    state.enabled = reply[L"enabled"] == L"1";
    state.selected = reply[L"selected"] == L"1";
    state.focused = reply[L"focused"] == L"1";
    state.tag = wcstoull(reply[L"tag"].c_str(), nullptr, 10);
    state.userdata = reply[L"userdata"];
    state.pos = ParseRect(reply[L"pos"]);
    state.laidOut = reply[L"laidout"] == L"1";
    // Replaced only when the reply has the key, so otherwise the field keeps its default. The same
    // goes for textColor, which is sent in hexadecimal.
    if (reply.count(L"count")) state.count = _wtoi(reply[L"count"].c_str());
    if (reply.count(L"textcolor"))
        state.textColor = static_cast<unsigned>(wcstoul(reply[L"textcolor"].c_str(), nullptr, 16));
    state.bkimage = reply[L"bkimage"];
    return state;
}

ControlState ClientDriver::Query(HWND window, const std::wstring& name)
{
    return ToState(Ask(window, std::wstring(probe::kCmdControl) + L"\n" + Arg(name)));
}

ControlState ClientDriver::QueryChild(HWND window, const std::wstring& name, const std::wstring& path)
{
    return ToState(Ask(window, std::wstring(probe::kCmdChild) + L"\n" + Arg(name) + L"\n" + Arg(path)));
}

// The check also receives states with found false, so it must test that itself. The wait ends
// early once the window is gone.
bool ClientDriver::WaitForControl(HWND window, const std::wstring& name, bool (*check)(const ControlState&),
                                  DWORD atLeastMs)
{
    const MustHappen wait(atLeastMs);
    for (;;) {
        if (check(Query(window, name))) return true;
        if (wait.Over() || !IsWindow(window)) return false;
        Sleep(50);
    }
}

// Each item reads "id,checked,text" and only the first two commas split it: "40,1,Open, all" is id
// 40, checked, with the text "Open, all". An item with fewer commas is left out, and a failed
// request counts as 0 items.
std::vector<MenuItem> ClientDriver::LastMenu(HWND window)
{
    std::map<std::wstring, std::wstring> reply = Ask(window, probe::kCmdMenu);
    std::vector<MenuItem> items;
    const int count = _wtoi(reply[L"count"].c_str());
    for (int i = 0; i < count; ++i) {
        const std::wstring value = reply[L"item" + std::to_wstring(i)];
        MenuItem item;
        const size_t a = value.find(L',');
        const size_t b = a == std::wstring::npos ? a : value.find(L',', a + 1);
        if (b == std::wstring::npos) continue;
        item.id = static_cast<UINT>(_wtoi(value.substr(0, a).c_str()));
        item.checked = value.substr(a + 1, b - a - 1) == L"1";
        item.text = value.substr(b + 1);
        items.push_back(item);
    }
    return items;
}

// Hands back the last state even when the time ran out or the window has gone, so callers must
// check it. A null path asks for the named control, otherwise for the child at that path.
ControlState ClientDriver::Placed(HWND window, const std::wstring& name, const std::wstring* path)
{
    // A control gets its place at the first layout after its window or page
    // shows; until then it sits at (0, 0), where a click would miss it. A
    // layout pass still due may move it (the password dialog hides a row and
    // shortens itself once its first layout is done), so a shown window is
    // clicked only once it has none due. A loaded machine may be slow to lay
    // out and paint.
    const MustHappen wait;
    ULONGLONG asked = GetTickCount64();
    for (;;) {
        ControlState state = path ? QueryChild(window, name, *path) : Query(window, name);
        const bool placed = state.pos.right > state.pos.left && state.pos.bottom > state.pos.top;
        // A hidden window gets no paint and so would never run a pass still due; it is not waited
        // for.
        const bool settled = state.laidOut || !IsWindowVisible(window);
        if (state.found && state.visible && placed && settled) return state;
        if (wait.Over() || !IsWindow(window)) return state;
        // The pass runs at the window's next paint. A layout asked for by a
        // control with nothing on screen to redraw (no place yet, clipped
        // away) marks no part of the window invalid, and no paint would
        // come: the window is asked for one.
        if (state.found && state.visible && placed && GetTickCount64() - asked >= 500) {
            InvalidateRect(window, nullptr, FALSE);
            // Restarts the 500 ms, so the repaint is asked for at most about twice a second while
            // the state is read every 20 ms.
            asked = GetTickCount64();
        }
        Sleep(20);
    }
}

bool ClientDriver::ClickState(HWND window, const ControlState& state)
{
    if (!state.found || !state.visible || state.pos.right <= state.pos.left) return false;
    // The middle of the control in client coordinates: 10,20,110,50 gives (60, 35).
    const LPARAM at = MAKELPARAM((state.pos.left + state.pos.right) / 2, (state.pos.top + state.pos.bottom) / 2);
    // Posted in the order a real click produces. The call returns before the client has handled
    // them, so a test must wait for the effect.
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    return true;
}

bool ClientDriver::Click(HWND window, const std::wstring& name)
{
    return ClickState(window, Placed(window, name, nullptr));
}

bool ClientDriver::ClickChild(HWND window, const std::wstring& name, const std::wstring& path)
{
    return ClickState(window, Placed(window, name, &path));
}

// Turns the client coordinates of pos into the screen coordinates that XClick and XClicks take.
bool ClientDriver::CentreOnScreen(HWND window, const std::wstring& name, POINT& out)
{
    const ControlState state = Placed(window, name, nullptr);
    if (!state.found) return false;
    out.x = (state.pos.left + state.pos.right) / 2;
    out.y = (state.pos.top + state.pos.bottom) / 2;
    return ClientToScreen(window, &out) != FALSE;
}

void ClientDriver::PostKey(HWND window, UINT vk)
{
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // Bits 0 to 15 hold the repeat count and bits 16 to 23 the scan code. The key-up message also
    // sets bits 30 and 31, for a key that was down and is now released: scan code 0x1C gives
    // 0x001C0001, then 0xC01C0001.
    PostMessageW(window, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(window, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

void ClientDriver::TypeText(HWND window, const std::wstring& text)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    HWND target = window;
    // Characters go to the window that has the focus in the client's thread, such as an edit
    // control inside the given window; without one they go to the window itself.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus) target = info.hwndFocus;
    for (wchar_t c : text) PostMessageW(target, WM_CHAR, c, 1);
}

bool ClientDriver::PostRaw(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(window, message, wParam, lParam) != FALSE;
}

UINT ClientDriver::TaskbarCreated()
{
    // Registering the same name yields the same number in every program of the session, so this
    // equals the message the shell broadcasts when its taskbar is made.
    return RegisterWindowMessageW(L"TaskbarCreated");
}

std::wstring ClientDriver::ClipboardText()
{
    std::wstring text;
    // Another program may hold the clipboard for a moment.
    const MustHappen wait(1000);
    while (!OpenClipboard(nullptr) && !wait.Over()) Sleep(50);
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data));
        // The memory block can be larger than the text, so the length stops at the terminator or
        // at the block's end. The handle stays the clipboard's property and must be copied from
        // before the clipboard is closed.
        if (p) text.assign(p, wcsnlen(p, GlobalSize(data) / sizeof(wchar_t)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

HWND ClientDriver::WaitForOwnBox(const wchar_t* cls, DWORD pid, DWORD atLeastMs)
{
    return FindWindowOf(cls, nullptr, pid, true, atLeastMs);
}

HWND ClientDriver::OwnBoxNow(const wchar_t* cls, DWORD pid)
{
    return FindNowOf(cls, nullptr, pid, true);
}

bool ClientDriver::NoOwnBoxWithin(const wchar_t* cls, DWORD pid, DWORD ms)
{
    return WindowWithin(cls, nullptr, pid, true, ms) == nullptr;
}

HWND ClientDriver::WaitForSystemBox(DWORD pid, DWORD atLeastMs)
{
    // #32770 is the class Windows gives its standard dialogs, message boxes among them.
    return FindWindowOf(L"#32770", nullptr, pid, true, atLeastMs);
}

bool ClientDriver::NoSystemBoxWithin(DWORD pid, DWORD ms)
{
    return WindowWithin(L"#32770", nullptr, pid, true, ms) == nullptr;
}

std::wstring ClientDriver::SystemBoxText(HWND box)
{
    // The message is the box's static text (id 0xFFFF).
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return text;
}

bool ClientDriver::AnswerSystemBox(HWND box, int buttonId)
{
    // Posts the command the button itself would send when clicked. True means that it was queued,
    // not that the box has closed.
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId))) != FALSE;
}

bool ClientDriver::XClick(POINT screen)
{
    return XClicks({screen});
}

bool ClientDriver::XClicks(const std::vector<POINT>& screen)
{
    // All clicks go into one command, as XDo does not wait and separate programs could overlap.
    // Points (5, 6) and (7, 8) give " mousemove 5 6 click 1 mousemove 7 8 click 1".
    std::wstring command;
    for (const POINT& at : screen)
        command += L" mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" click 1";
    return XDo(command);
}

bool ClientDriver::XPark()
{
    // Where scripts/slot-run.sh parks it.
    const POINT corner = {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
    if (!XDo(L" mousemove " + std::to_wstring(corner.x) + L" " + std::to_wstring(corner.y))) return false;
    // XDo returns before the pointer has moved, so the cursor is polled until it is in the corner.
    // Screen coordinates start at 0, so a 1920 by 1080 screen ends at (1919, 1079).
    return PumpUntil([&] {
        POINT at = {};
        return GetCursorPos(&at) && at.x == corner.x && at.y == corner.y;
    });
}

// True means only that the program was started; its effect has to be watched for, as XPark does.
// The arguments must begin with a space, as they are joined straight to the program's path.
bool ClientDriver::XDo(const std::wstring& arguments)
{
    // Wine maps drive Z: to the Unix root. The string is a local copy because CreateProcessW may
    // write to its command line.
    std::wstring command = L"Z:\\usr\\bin\\xdotool" + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION pi = {};
    // A Linux program: Wine gives back no handle to wait on.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    return true;
}

}  // namespace vexatest
