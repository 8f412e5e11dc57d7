// Compiled only into the test build of the uninstaller ("uninstall_probe"):
// a message-only window, created before the program's entry point on its UI
// thread, through which a scenario test reads the uninstall window's
// controls from outside. The shipped program has no such window.
//
// Send kProbeQuery with wParam:
//   1  the text of unins_percent_lab, as a global atom (0 when empty); the
//      caller deletes the atom
//   2  the centre of close_btn in window coordinates, MAKELONG(x, y); -1 when
//      there is no such control
//   3  the fixed width of pro_unins_lab; -1 when there is no such control
//   4  1 when main_ver is visible, else 0
//   5  1 when the window has a large and a small icon, else 0
//
// With kProbeThreadsVariable set in its environment, the program's worker
// threads are played with through its import table:
//   "fail"  no worker thread can be started (_beginthreadex refuses);
//   "hold"  the first worker started on the UI thread stays suspended until
//           the UI thread waits for something after the uninstall window has
//           gone: the window's destructor has stopped the worker by then, so
//           it ends without ever running its procedure.
//
// With kProbeHoldDeleteVariable naming a file name, the shell's delete of
// the first path ending in that name waits, before it starts, until the test
// sets kProbeDeleteReleaseEvent (or the window stops the worker, which lets
// the deletion under way end): so the list step lasts as long as the test
// needs, whatever the machine's speed. kProbeDeleteHeldEvent is set once the
// deletion waits. Both events are the test's; without them nothing waits.
//
// With kProbePercentLogVariable naming a file, every text unins_percent_lab
// shows is appended to it as a UTF-8 line, each change once. Only the
// window's timer changes the text, inside a message the UI thread has taken
// from its queue; a hook on that thread reads the label whenever it takes
// the next one, so no change goes unseen however slowly the test runs. The
// text after the last tick is read when the closing message is taken.
#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>

#include "client/services/common/WorkerThreads.h"
#include "tests/support/ImportPatch.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"
#include "UninstallProbeProtocol.h"

namespace {

typedef uintptr_t(__cdecl* BeginThreadProc)(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*);
typedef DWORD(WINAPI* ResumeThreadProc)(HANDLE);
typedef DWORD(WINAPI* WaitProc)(HANDLE, DWORD);

DWORD g_uiThread = 0;
ResumeThreadProc g_resumeThread = nullptr;
WaitProc g_wait = nullptr;
// The held worker (UI thread only); once released nothing more is held.
HANDLE g_held = nullptr;
bool g_holdUsed = false;

uintptr_t __cdecl RefusingBeginThread(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*)
{
    errno = EAGAIN;
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

DWORD WINAPI HoldingResumeThread(HANDLE thread)
{
    if (!g_holdUsed && ::GetCurrentThreadId() == g_uiThread &&
        ::DuplicateHandle(::GetCurrentProcess(), thread, ::GetCurrentProcess(), &g_held, 0, FALSE,
                          DUPLICATE_SAME_ACCESS)) {
        g_holdUsed = true;
        return 1;  // as if resumed: the count before
    }
    return g_resumeThread(thread);
}

BOOL CALLBACK FindUninstallWindow(HWND hWnd, LPARAM found)
{
    wchar_t cls[32] = {};
    ::GetClassNameW(hWnd, cls, 32);
    if (wcscmp(cls, L"CMainWnd") != 0) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

DWORD WINAPI ReleasingWait(HANDLE object, DWORD ms)
{
    if (g_held && ::GetCurrentThreadId() == g_uiThread) {
        bool windowLeft = false;
        ::EnumThreadWindows(g_uiThread, FindUninstallWindow, reinterpret_cast<LPARAM>(&windowLeft));
        if (!windowLeft) {
            g_resumeThread(g_held);
            ::CloseHandle(g_held);
            g_held = nullptr;
        }
    }
    return g_wait(object, ms);
}

typedef int(WINAPI* ShellDeleteProc)(SHFILEOPSTRUCTW*);

ShellDeleteProc g_shellDelete = nullptr;
wchar_t g_holdName[MAX_PATH] = {};
LONG g_deleteHoldUsed = 0;

// Whether the first name of a shell operation's list ends in "\" + name.
bool NamesHeldFile(const SHFILEOPSTRUCTW* op, const wchar_t* name)
{
    if (!op || !op->pFrom) return false;
    const size_t length = wcslen(op->pFrom);
    const size_t nameLength = wcslen(name);
    if (nameLength == 0 || length <= nameLength) return false;
    const wchar_t* tail = op->pFrom + length - nameLength;
    return tail[-1] == L'\\' && _wcsicmp(tail, name) == 0;
}

int WINAPI HoldingShellDelete(SHFILEOPSTRUCTW* op)
{
    if (op && op->wFunc == FO_DELETE && NamesHeldFile(op, g_holdName) &&
        InterlockedCompareExchange(&g_deleteHoldUsed, 1, 0) == 0) {
        HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, kProbeDeleteReleaseEvent);
        HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, kProbeDeleteHeldEvent);
        if (release && held) {
            ::SetEvent(held);
            HANDLE stop = WorkerStopEvent();
            const HANDLE waits[2] = {release, stop};
            ::WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, INFINITE);
        }
        if (release) ::CloseHandle(release);
        if (held) ::CloseHandle(held);
    }
    return g_shellDelete(op);
}

void InstallDeleteHold()
{
    if (!::GetEnvironmentVariableW(kProbeHoldDeleteVariable, g_holdName, MAX_PATH)) return;
    g_shellDelete = reinterpret_cast<ShellDeleteProc>(
        vexatest::PatchImport("shell32.dll", "SHFileOperationW", reinterpret_cast<void*>(&HoldingShellDelete)));
}

void InstallThreadSeams()
{
    g_uiThread = ::GetCurrentThreadId();
    wchar_t mode[16] = {};
    if (!::GetEnvironmentVariableW(kProbeThreadsVariable, mode, 16)) return;
    if (wcscmp(mode, L"fail") == 0) {
        vexatest::PatchImport(nullptr, "_beginthreadex", reinterpret_cast<void*>(&RefusingBeginThread));
    } else if (wcscmp(mode, L"hold") == 0) {
        g_resumeThread = &::ResumeThread;
        g_wait = &::WaitForSingleObject;
        vexatest::PatchImport("kernel32.dll", "ResumeThread", reinterpret_cast<void*>(&HoldingResumeThread));
        vexatest::PatchImport("kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&ReleasingWait));
    }
}

VexaUI::CWindowManagerUI* FindManagerOf(const wchar_t* name)
{
    const VexaUI::CUIPtrArray& managers = VexaUI::CWindowManagerUI::GetManagers();
    for (int i = 0; i < managers.GetSize(); ++i) {
        auto* manager = static_cast<VexaUI::CWindowManagerUI*>(managers.GetAt(i));
        if (manager && manager->FindControlByName(name)) return manager;
    }
    return nullptr;
}

VexaUI::CControlUI* FindNamed(const wchar_t* name)
{
    VexaUI::CWindowManagerUI* manager = FindManagerOf(name);
    return manager ? manager->FindControlByName(name) : nullptr;
}

HANDLE g_percentLog = INVALID_HANDLE_VALUE;
wchar_t g_percentLogName[MAX_PATH] = {};
VexaUI::CUIString g_lastPercent;

void RecordPercent()
{
    VexaUI::CControlUI* label = FindNamed(L"unins_percent_lab");
    if (!label) return;
    const VexaUI::CUIString text = label->GetText();
    if (text.IsEmpty() || text == g_lastPercent.GetData()) return;
    g_lastPercent = text;
    if (g_percentLog == INVALID_HANDLE_VALUE)
        g_percentLog =
            ::CreateFileW(g_percentLogName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_percentLog == INVALID_HANDLE_VALUE) return;
    char line[64] = {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.GetData(), -1, line, sizeof(line) - 1, nullptr, nullptr);
    if (length <= 0) return;
    line[length - 1] = '\n';  // in place of the terminating zero
    DWORD written = 0;
    ::WriteFile(g_percentLog, line, DWORD(length), &written, nullptr);
}

LRESULT CALLBACK PercentHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) RecordPercent();
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallPercentLog()
{
    const DWORD length = ::GetEnvironmentVariableW(kProbePercentLogVariable, g_percentLogName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    ::SetWindowsHookExW(WH_GETMESSAGE, PercentHook, nullptr, ::GetCurrentThreadId());
}

LRESULT Answer(WPARAM query)
{
    switch (query) {
    case kProbePercentText: {
        VexaUI::CControlUI* label = FindNamed(L"unins_percent_lab");
        if (!label || label->GetText().IsEmpty()) return 0;
        return ::GlobalAddAtomW(label->GetText().GetData());
    }
    case kProbeCloseButton: {
        VexaUI::CControlUI* button = FindNamed(L"close_btn");
        if (!button) return -1;
        const RECT rc = button->GetPos();
        return MAKELONG((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    case kProbeBarWidth: {
        VexaUI::CControlUI* bar = FindNamed(L"pro_unins_lab");
        return bar ? bar->GetFixedWidth() : -1;
    }
    case kProbeRootVisible: {
        VexaUI::CControlUI* root = FindNamed(L"main_ver");
        return root && root->IsVisible() ? 1 : 0;
    }
    case kProbeWindowIcons: {
        VexaUI::CWindowManagerUI* manager = FindManagerOf(L"unins_percent_lab");
        if (!manager) return 0;
        HWND hWnd = manager->GetWindowHandle();
        return ::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0) && ::SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0) ? 1 : 0;
    }
    default:
        return -1;
    }
}

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kProbeQuery) return Answer(wParam);
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

const HWND kProbeWindow = [] {
    InstallThreadSeams();
    InstallDeleteHold();
    InstallPercentLog();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, kProbeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}();

}  // namespace
