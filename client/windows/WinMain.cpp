// The client's entry point: start-up in order, the main window's modal loop
// (the program's only message loop) and the shut-down in order.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/common/FileUtil.h"
#include "client/services/common/SingleInstanceGuard.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/system/LogFile.h"
#include "client/services/tunnel/ProxyOwner.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/CrashDump.h"
#include "client/windows/MainWnd.h"
#include "client/windows/resource.h"
#include "ui/core/WindowManager.h"

namespace {

const char kSingleInstanceName[] = "Global\\_ONCE_RUN_jiasu0Vexa VPN_";
const char kSkinPassword[] = "Tz8#mW2k";
// How long the shut-down waits for stopped workers to leave the network.
const DWORD kWorkerDrainMs = 5000;

// Restores and raises a running client's window; false when there is none.
bool RaiseRunningClient()
{
    HWND running = FindWindowW(L"CMainWnd", L"Vexa VPN");
    if (!running) return false;
    ShowWindow(running, SW_RESTORE);
    // Above every window for a moment, without staying topmost.
    SetWindowPos(running, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(running, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

void OpenLog()
{
    const std::wstring path = ProgramDirectory + L"log.txt";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder in the log's place goes, but only an empty one: what a user
    // keeps in it is never deleted.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        RemoveDirectoryW(path.c_str());
    AppLog.Open(path, 1024);
}

// Hands a heap copy of resource ZIPRES 101 to the framework, which keeps it
// for the whole run. False when the resource is missing, unloadable or empty.
bool RegisterSkinArchive()
{
    HINSTANCE module = VexaUI::CWindowManagerUI::GetResourceInstance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_SKIN_ARCHIVE), L"ZIPRES");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    if (!loaded || size == 0) return false;
    const void* bytes = LockResource(loaded);
    if (!bytes) return false;
    BYTE* copy = new BYTE[size];
    memcpy(copy, bytes, size);
    FreeResource(loaded);
    VexaUI::CWindowManagerUI::SetSkinArchive(copy, size, kSkinPassword);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    ProgramDirectory = GetModuleDirectory(nullptr);

    SingleInstanceGuard guard;
    guard.Create(kSingleInstanceName);
    // The window, not the semaphore, decides whether a client runs already.
    if (RaiseRunningClient()) {
        guard.Close();
        return 0;
    }

    OpenLog();
    AppLog.Write("ver:%s", kClientVersion);
    InstallCrashFilter(true);
    if (FAILED(CoInitialize(nullptr))) {
        guard.Close();
        return 0;
    }
    OleInitialize(nullptr);
    // The proxy setting is this client's from now on: an earlier client
    // still ending (its window gone) writes it no more. Then a proxy left
    // behind by a client that ended without cleaning up goes.
    ClaimSystemProxy();
    DisableConnectionProxy();
    InitLibCurl();
    VexaUI::CWindowManagerUI::SetInstance(instance);
    if (!RegisterSkinArchive()) {
        guard.Close();
        return 0;
    }

    {
        CMainWnd frame;
        // Without a window there is no loop to run; the shut-down still runs.
        if (frame.CreateAt(nullptr, L"Vexa VPN", 0x96CF0000, 0, 0, 0, 0, 0)) {
            frame.CenterWindow();
            frame.ShowModal();
        }
        OleUninitialize();
        CoUninitialize();
        // The frame goes here: its workers are stopped, then the proxy reset.
    }

    // A stopped worker may still be inside libcurl or about to start the
    // tunnel program: wait for it (bounded) before libcurl goes, and make sure
    // no tunnel program and no proxy of this run outlive the process.
    const bool workersGone = WaitForWorkerThreads(kWorkerDrainMs);
    EndTunnelProgram(99);
    DisableConnectionProxy();
    if (workersGone) CleanupLibCurl();
    guard.Close();
    return 0;
}
