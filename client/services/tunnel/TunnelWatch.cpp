#include "client/services/tunnel/TunnelWatch.h"

#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"
#include "client/services/common/WorkerThreads.h"

namespace {

const UINT kDisconnectExitCode = 99;
// How long a disconnection waits for the tunnel program to be gone.
const DWORD kDisconnectCoreWaitMs = 3000;

// What Disconnect does here, without the network; every step is safe when
// its target is already gone.
void TakeTunnelDown()
{
    StopCoreWatcher();
    EndTunnelNow(kDisconnectCoreWaitMs);
}

// The disconnection workers take the tunnel down here, take the close and
// post the window's next step at once; the close then goes to the service
// on this thread, however long the service takes (a way out's stop of the
// worker does not end it; the exit's wait for the workers bounds it).
void PostAfterDisconnect(void* param, CMsgDispatch<CMainWndPort>::UiTaskHandler handler,
                         const wchar_t* message = nullptr)
{
    const ConnectAttemptRef attempt = TakeAttemptParam(param);
    TakeTunnelDown();
    const int connectid = attempt ? attempt->TakeClose() : 0;
    if (message)
        PostHeapText(MainWndInstance, handler, 0, std::wstring(message));
    else
        PostToInstance(MainWndInstance, handler, 0, nullptr);
    SendTakenClose(attempt, connectid);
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

void Disconnect(void* param)
{
    const ConnectAttemptRef attempt = TakeAttemptParam(param);
    TakeTunnelDown();
    CloseAttemptConnection(attempt);
}

void DisconnectWorkerStop(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::OnDisconnected);
}
void DisconnectWorkerLogout(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::LogoutToLogin);
}
void DisconnectWorkerSwitchLine(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::Reconnect);
}
void DisconnectWorkerExit(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::ExitAfterDisconnect);
}
void DisconnectWorkerUpdate(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::UpdateAfterDisconnect);
}
void DisconnectWorkerAfterFailure(void* param)
{
    // The failed connect has undone its own program and proxy: only its
    // connection is left, and nothing of a later connect is touched.
    CloseAttemptConnection(TakeAttemptParam(param));
    PostToInstance(MainWndInstance, &CMainWndPort::OnBackgroundDisconnected, 0, nullptr);
}

void DisconnectWorkerCoreExited(void* param)
{
    PostAfterDisconnect(param, &CMainWndPort::ShowErrorBox, L"加速模块异常退出");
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

void CloseRequestWorker(void* param)
{
    CloseAttemptConnection(TakeAttemptParam(param));
}

unsigned StartAttemptClose(CWindowMultiThreadManager& workers, const ConnectAttemptRef& attempt)
{
    std::unique_ptr<ConnectAttemptRef> param = AttemptParam(attempt);
    const unsigned id = workers.StartThread(&CloseRequestWorker, param.get(), &CloseRequestWorker);
    if (id != 0) param.release();
    return id;
}
