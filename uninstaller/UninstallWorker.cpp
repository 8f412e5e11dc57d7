#include "uninstaller/UninstallWorker.h"

#include <windows.h>

#include <string>

#include "client/services/common/ProcessUtil.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/SystemProxy.h"
#include "uninstaller/MainWnd.h"
#include "uninstaller/RemovalSteps.h"

namespace {

// The copy of the list that the first run put beside the running program.
std::wstring ListCopyPath()
{
    wchar_t temp[1023] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"TEMP", temp, 1023);
    if (n == 0 || n >= 1023) temp[0] = L'\0';
    return std::wstring(temp) + L"\\uninstall.dat";
}

// Lets the window's destructor go on, on every way out of the worker.
struct EndNotice {
    CMainWnd* window;
    ~EndNotice() { window->NotifyWorkerEnded(); }
};

}  // namespace

void StopClient()
{
    KillProcessesByName(L"Vexa VPN.exe", true);
    DisableConnectionProxy();
}

void UninstallWorker(void* param)
{
    // The window waits for this worker before it goes, so the pointer stays
    // valid while the worker runs.
    CMainWnd* window = UninstallWndInstance;
    if (!window) return;
    EndNotice notice{window};
    const HWND hWnd = static_cast<HWND>(param);
    CProgressDriver& progress = window->Progress();

    const std::wstring installFolder = ReadInstallFolder();
    StopClient();
    // "core.exe" is a common name: only the tunnel program of this
    // installation is ours to end.
    if (!installFolder.empty()) KillProcessesByName(L"core.exe", true, installFolder);

    if (WorkerStopRequested()) return;
    if (!RemoveListedFiles(installFolder, ListCopyPath())) return;
    progress.MarkListDone(hWnd);

    if (WorkerStopRequested()) return;
    RemoveDisplayShortcut();
    progress.MarkShortcutDone(hWnd);

    if (WorkerStopRequested()) return;
    RemoveRegistryKeys();
    RemoveStartMenuShortcuts();
    progress.MarkAllDone();
}
