#include "uninstaller/UninstallWorker.h"

#include <windows.h>

#include <string>

#include "client/services/common/FileUtil.h"
#include "client/services/common/ProcessUtil.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/SystemProxy.h"
#include "uninstaller/MainWnd.h"
#include "uninstaller/RemovalSteps.h"

namespace {

// The copy of the list that the first run put beside the running program.
std::wstring ListCopyPath()
{
    return TempFolderFromEnvironment() + L"\\uninstall.dat";
}

// Runs report on the window's progress unless the window has stopped the
// worker: under the gate the window cannot go meanwhile. False when stopped.
template <class Report>
bool ReportToWindow(Report report)
{
    WorkerPostGate gate;
    if (!gate.MayPost() || !UninstallWndInstance) return false;
    report(UninstallWndInstance->Progress());
    return true;
}

}  // namespace

void StopClient()
{
    KillProcessesByName(L"Vexa VPN.exe", true);
    DisableConnectionProxy();
}

void UninstallWorker(void* param)
{
    // The window may go as soon as it has stopped the worker: it is reached
    // only through ReportToWindow.
    const HWND hWnd = static_cast<HWND>(param);

    const std::wstring installFolder = ReadInstallFolder();
    StopClient();
    // "core.exe" is a common name: only the tunnel program of this
    // installation is ours to end.
    if (!installFolder.empty()) KillProcessesByName(L"core.exe", true, installFolder);

    if (WorkerStopRequested()) return;
    if (!RemoveListedFiles(installFolder, ListCopyPath())) return;
    if (!ReportToWindow([hWnd](CProgressDriver& progress) { progress.MarkListDone(hWnd); })) return;

    RemoveDisplayShortcut();
    if (!ReportToWindow([hWnd](CProgressDriver& progress) { progress.MarkShortcutDone(hWnd); })) return;

    RemoveRegistryKeys();
    RemoveStartMenuShortcuts();
    ReportToWindow([](CProgressDriver& progress) { progress.MarkAllDone(); });
}
