// Watching the tunnel program and taking the tunnel down again: the watcher
// that reports an unexpected end of core.exe, Disconnect, and the six
// disconnection workers that post the main window's next step afterwards.
// Also the pieces of tunnel control that the connect worker shares.
#pragma once

#include <windows.h>

#include "client/services/tunnel/ConnectAttempt.h"

class CWindowMultiThreadManager;

// The tunnel program's process handle travels to the main window as the int
// code of OnConnected and from there to the watcher as its parameter. Kernel
// handles carry only 32 significant bits (64-bit Windows keeps them so for
// 32-bit processes), so the code holds the low 32 bits and the way back
// sign-extends them, which restores every kernel handle exactly.
int ProcessHandleToCode(HANDLE process);
HANDLE ProcessHandleFromCode(int code);

// Worker (CMainWnd::OnConnected starts it): waits until the tunnel program
// ends, then posts CMainWnd::OnCoreExited with "加速被意外终止：<exit code>,<wait
// result>" and, as the code, the handle code it was started with, so the
// window can tell a report about an older program from one about the
// current. param is the watcher's own process handle
// (ProcessHandleFromCode(code)), which it closes once, after the report.
// Stopped through its manager it returns at once and posts nothing. Either
// way it clears the main window's watcher id when that still names it.
void CoreWatchWorker(void* param);
// The watcher's parameter when it was stopped before it ran
// (CWindowMultiThreadManager::StartThread's freeParam): closes the handle.
void CloseUnwatchedProcess(void* param);

// Closes the tunnel: stops the watcher, ends the tunnel program with exit
// code 99, restores direct access, clears the connected flag and closes the
// connection of the attempt (CloseAttemptConnection). Runs on a worker
// thread, as a worker of its own or inside a DisconnectWorker; param is a
// heap ConnectAttemptRef (AttemptParam) it takes, or null. Posts nothing.
void Disconnect(void* param);

// Disconnect's steps here (the watcher, the tunnel program, the proxy, the
// connected flag), then the main window's next step (code 0) at once, then
// the close of the attempt's connection on the same thread: the window never
// waits for the service. param as Disconnect's:
void DisconnectWorkerStop(void* param);        // OnDisconnected, null message
void DisconnectWorkerLogout(void* param);      // LogoutToLogin, null message
void DisconnectWorkerSwitchLine(void* param);  // Reconnect, null message
void DisconnectWorkerCoreExited(void* param);  // ShowErrorBox, heap "加速模块异常退出"
void DisconnectWorkerExit(void* param);        // ExitAfterDisconnect, null message
void DisconnectWorkerUpdate(void* param);      // UpdateAfterDisconnect, null message
// The background disconnection after a failed connect, which the start
// button waits for: the close of the attempt's connection alone (the
// failed connect has undone its program and proxy), then
// OnBackgroundDisconnected, null message; param as Disconnect's.
void DisconnectWorkerAfterFailure(void* param);

// Shared with the connect worker.

// Stops the main window's core watcher when its stored thread id still names
// a running CoreWatchWorker of the main window (never another worker, never
// the caller), clears the id, then pauses 200 ms; nothing when no id is
// stored.
void StopCoreWatcher();

// Takes CoreProcessHandle (leaving null), ends that program with exitCode,
// waits for it to be gone (at most waitMs) and closes the handle. Nothing
// when no tunnel program is recorded.
void EndTunnelProgram(UINT exitCode, DWORD waitMs = 3000);

// On the calling thread and without the network: ends the tunnel program
// (waiting at most waitMs for it), restores direct access and clears the
// connected flag. The service's connection is closed by whoever holds its
// attempt.
void EndTunnelNow(DWORD waitMs);
// Worker: the close of the attempt's connection (CloseAttemptConnection);
// param as Disconnect's. Posts nothing.
void CloseRequestWorker(void* param);
// Starts CloseRequestWorker for the attempt on the window's workers. The
// close is owed: a worker stopped before it begins (the window closing
// right after) still sends it, on its thread. The worker's id, or 0 when
// its thread cannot start: the close is then not sent, unless the attempt's
// connect worker still runs and closes it as it ends.
unsigned StartAttemptClose(CWindowMultiThreadManager& workers, const ConnectAttemptRef& attempt);
