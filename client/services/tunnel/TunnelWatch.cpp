#include "client/services/tunnel/TunnelWatch.h"

#include <json/json.h>

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <string>

#include "client/services/api/ApiRequest.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"
#include "client/services/common/WorkerThreads.h"

namespace {

const UINT kDisconnectExitCode = 99;
// Long enough for the close request on both API hosts (30 s each).
const DWORD kBackgroundDisconnectWaitMs = 70000;

// Background disconnections that the main window's failure handler owes.
std::mutex g_owedLock;
int g_owedDisconnects = 0;

// Manual-reset, signalled while nothing is owed. Never closed.
HANDLE SettledEvent()
{
    static HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return event;
}

void SendCloseRequest(int connectid)
{
    Json::Value request;
    request["type"] = 2;
    request["deviceId"] = GetDeviceId();
    request["connectid"] = connectid;
    // The reply is not read: the local tunnel is down whatever the service
    // says. A sign-out waits for the connection to end, so the sign-in now is
    // the one the tunnel was made for.
    ApiRequest(SignInGeneration(), "/v1/node/connect", false, Json::FastWriter().write(request));
}

// The body of Disconnect; every step is safe when its target is already gone.
void CloseTunnel()
{
    StopCoreWatcher();
    EndTunnelProgram(kDisconnectExitCode);
    DisableConnectionProxy();
    SetConnected(false);
    try {
        SendCloseRequest(GetCurrentConnection().connectid);
    } catch (...) {
        // Nothing may escape a worker; the notice to the service is best effort.
    }
    ClearCurrentConnection();
}

// The disconnection workers run Disconnect's steps; only the background
// Disconnect settles what the failure handler owed.
void PostAfterDisconnect(CMsgDispatch<CMainWndPort>::UiTaskHandler handler)
{
    CloseTunnel();
    PostToInstance(MainWndInstance, handler, 0, nullptr);
}

}  // namespace

int ProcessHandleToCode(HANDLE process)
{
    return static_cast<int>(static_cast<int32_t>(reinterpret_cast<intptr_t>(process)));
}

HANDLE ProcessHandleFromCode(int code)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(code));
}

void CoreWatchWorker(void* param)
{
    HANDLE process = static_cast<HANDLE>(param);
    HANDLE stop = WorkerStopEvent();
    DWORD result;
    if (stop) {
        HANDLE waits[2] = {process, stop};
        result = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    } else {
        result = WaitForSingleObject(process, INFINITE);
    }
    // Stopped by a disconnection or a new connect: report nothing.
    const bool stopped = result == WAIT_OBJECT_0 + 1 || WorkerStopRequested();
    if (!stopped) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process, &exitCode);
        wchar_t report[512] = {};
        std::swprintf(report, 512, L"加速被意外终止：%ld,%ld", static_cast<long>(static_cast<int32_t>(exitCode)),
                      static_cast<long>(static_cast<int32_t>(result)));
        // Posted while the handle is still open, so no newer program can have
        // been given the same handle value by the time the report arrives.
        PostHeapText(MainWndInstance, &CMainWndPort::OnCoreExited, ProcessHandleToCode(process), std::wstring(report));
    }
    // A value that cannot be waited on may not be a handle of ours at all.
    if (result != WAIT_FAILED) CloseHandle(process);
    // The id must not outlive this thread: ids are reused.
    WorkerPostGate gate;
    if (gate.MayPost() && MainWndInstance) MainWndInstance->ClearCoreWatcherThreadId(GetCurrentThreadId());
}

void CloseUnwatchedProcess(void* param)
{
    if (param) CloseHandle(static_cast<HANDLE>(param));
}

void Disconnect(void*)
{
    CloseTunnel();
    SettleBackgroundDisconnect();
}

void DisconnectWorkerStop(void*)
{
    PostAfterDisconnect(&CMainWndPort::OnDisconnected);
}
void DisconnectWorkerLogout(void*)
{
    PostAfterDisconnect(&CMainWndPort::LogoutToLogin);
}
void DisconnectWorkerSwitchLine(void*)
{
    PostAfterDisconnect(&CMainWndPort::Reconnect);
}
void DisconnectWorkerExit(void*)
{
    PostAfterDisconnect(&CMainWndPort::ExitAfterDisconnect);
}
void DisconnectWorkerUpdate(void*)
{
    PostAfterDisconnect(&CMainWndPort::UpdateAfterDisconnect);
}

void DisconnectWorkerAfterFailure(void*)
{
    Disconnect(nullptr);
    PostToInstance(MainWndInstance, &CMainWndPort::OnBackgroundDisconnected, 0, nullptr);
}

void DisconnectWorkerCoreExited(void*)
{
    CloseTunnel();
    PostHeapText(MainWndInstance, &CMainWndPort::ShowErrorBox, 0, std::wstring(L"加速模块异常退出"));
}

void StopCoreWatcher()
{
    {
        WorkerPostGate gate;
        if (!gate.MayPost() || !MainWndInstance) return;
        const unsigned id = MainWndInstance->CoreWatcherThreadId();
        if (id == 0) return;
        // The stored id outlives the watcher and thread ids are reused: stop the
        // thread only while the main window's manager still runs a watcher under
        // that id, and never the calling thread.
        CWindowMultiThreadManager& workers = MainWndInstance->ThreadManager();
        if (id != GetCurrentThreadId() && workers.FindThreadProc(id) == &CoreWatchWorker)
            workers.RemoveThread(id, true);
        MainWndInstance->ClearCoreWatcherThreadId(id);
    }
    Sleep(200);
}

void EndTunnelProgram(UINT exitCode, DWORD waitMs)
{
    // Taken out of the global first, so the handle is closed exactly once.
    HANDLE process = CoreProcessHandle.exchange(nullptr);
    if (!process) return;
    TerminateProcess(process, exitCode);
    // A terminated program is normally gone at once; its port is free then.
    WaitForSingleObject(process, waitMs);
    CloseHandle(process);
}

void EndTunnelNow(DWORD waitMs)
{
    EndTunnelProgram(kDisconnectExitCode, waitMs);
    DisableConnectionProxy();
    SetConnected(false);
}

void CloseRequestWorker(void*)
{
    try {
        SendCloseRequest(GetCurrentConnection().connectid);
    } catch (...) {
        // Best effort, like every close request.
    }
    ClearCurrentConnection();
}

void SettleBackgroundDisconnect()
{
    std::lock_guard<std::mutex> guard(g_owedLock);
    if (g_owedDisconnects > 0) --g_owedDisconnects;
    if (g_owedDisconnects == 0) SetEvent(SettledEvent());
}

void ExpectBackgroundDisconnect()
{
    std::lock_guard<std::mutex> guard(g_owedLock);
    ++g_owedDisconnects;
    ResetEvent(SettledEvent());
}

bool WaitForBackgroundDisconnect()
{
    HANDLE waits[2] = {SettledEvent(), WorkerStopEvent()};
    const DWORD result = WaitForMultipleObjects(waits[1] ? 2 : 1, waits, FALSE, kBackgroundDisconnectWaitMs);
    if (result == WAIT_OBJECT_0 + 1) return false;
    if (result != WAIT_OBJECT_0) {
        // The window never started the disconnection it owed: stop waiting for it.
        std::lock_guard<std::mutex> guard(g_owedLock);
        g_owedDisconnects = 0;
        SetEvent(SettledEvent());
    }
    return true;
}
