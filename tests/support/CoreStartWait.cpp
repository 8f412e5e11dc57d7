/*
 * Puts a wrapper around the program's imported ShellExecuteExW that holds back the return from
 * starting core.exe until a named event or the process itself is signalled. The wrapper reaches
 * the real function through g_shellExecuteEx, so that pointer is set before the import slots are
 * patched.
 */
#include "tests/support/CoreStartWait.h"

#include <shellapi.h>

#include <cwchar>

#include "tests/support/ImportPatch.h"

namespace vexatest {
namespace {

using ShellExecuteExProc = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
ShellExecuteExProc g_shellExecuteEx = nullptr;

bool NamesCore(const wchar_t* file)
{
    if (!file) return false;
    const size_t n = wcslen(file);
    const wchar_t kName[] = L"\\core.exe";
    const size_t m = wcslen(kName);
    return n >= m && _wcsicmp(file + n - m, kName) == 0;
}

BOOL WINAPI ShellExecuteExWaitingForCore(SHELLEXECUTEINFOW* info)
{
    const BOOL started = g_shellExecuteEx(info);
    if (!started || !NamesCore(info->lpFile) || !(info->fMask & SEE_MASK_NOCLOSEPROCESS) || !info->hProcess)
        return started;
    // The calls below can change the last error, and the caller must see the one ShellExecuteExW
    // left.
    const DWORD error = GetLastError();
    if (HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, CoreReadyEventName(GetProcessId(info->hProcess)).c_str())) {
        HANDLE either[] = {ready, info->hProcess};
        WaitForMultipleObjects(2, either, FALSE, kCoreStartWaitMs);
        CloseHandle(ready);
    }
    SetLastError(error);
    return started;
}

}  // namespace

void WaitForCoreReadyOnStart()
{
    // Once patched, the import can yield the wrapper's own address, and storing that would make it
    // call itself.
    if (g_shellExecuteEx) return;
    g_shellExecuteEx = &::ShellExecuteExW;
    PatchImport("shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(&ShellExecuteExWaitingForCore));
}

}  // namespace vexatest
