// Watching the tunnel program and taking the tunnel down again: the watcher
// that reports an unexpected end of core.exe, Disconnect, and the six
// disconnection workers that post the main window's next step afterwards.
// Also the pieces of tunnel control that the connect worker shares.
#pragma once

#include <windows.h>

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
// code 99, restores direct access, clears the connected flag, sends the
// close request (type 2) and clears CurrentConnection. Runs on a worker
// thread, as a worker of its own or inside a DisconnectWorker; param is not
// read. Posts nothing.
void Disconnect(void* param);

// Disconnect, then the main window's next step (code 0):
void DisconnectWorkerStop(void* param);        // OnDisconnected, null message
void DisconnectWorkerLogout(void* param);      // LogoutToLogin, null message
void DisconnectWorkerSwitchLine(void* param);  // Reconnect, null message
void DisconnectWorkerCoreExited(void* param);  // ShowErrorBox, heap "加速模块异常退出"
void DisconnectWorkerExit(void* param);        // ExitAfterDisconnect, null message
void DisconnectWorkerUpdate(void* param);      // UpdateAfterDisconnect, null message
// The background disconnection that a failed connect owes (it settles it
// like Disconnect), then OnBackgroundDisconnected, null message.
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

// The user's session ends: on the calling thread and without the network,
// ends the tunnel program (waiting at most waitMs for it), restores direct
// access and clears the connected flag. CurrentConnection stays for the
// close request.
void EndTunnelNow(DWORD waitMs);
// Worker: the close request (type 2) for CurrentConnection, then
// CurrentConnection cleared. Posts nothing.
void CloseRequestWorker(void* param);

// The connect worker calls this before it posts a failure that leaves a
// connection open on the service: the main window's failure handler then
// starts a background Disconnect, and the next connect waits for it.
void ExpectBackgroundDisconnect();
// One owed disconnection has happened (Disconnect calls it), or will not
// happen after all (the failure could not be posted).
void SettleBackgroundDisconnect();
// Waits (bounded) until no such disconnection is outstanding. False when the
// calling worker was stopped meanwhile.
bool WaitForBackgroundDisconnect();
