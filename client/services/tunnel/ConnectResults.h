// The connect worker's results carry the connect they belong to: the main
// window runs one only while it waits for that connect
// (CMainWndPort::AwaitedConnect), so a result of a connect that was given up
// can never act on a later one, whatever the order of the window's queue.
// What a dropped result holds goes with it (a success's handle of the
// tunnel program); what it began at the service was settled by whoever gave
// the connect up (ConnectAttempt).
#pragma once

#include <windows.h>

#include <string>

#include "client/services/system/WindowPorts.h"

class ConnectAttempt;

// What travels in the message slot of CMainWndPort::RunConnectResult.
struct ConnectResult {
    unsigned serial;
    CMainWndPort::UiTaskHandler handler;
    int code;
    // Handed to the handler, else freed here.
    std::wstring* message;
    // A success's own handle of the tunnel program (the handler's code
    // names it): closed here when the result is dropped.
    HANDLE process;

    ~ConnectResult();
};

// Queues handler(code, message) on the main window for that connect.
// message (a heap text, or null) and process (a handle, or null) are the
// handler's once it runs and go with a result that is dropped. A result
// that cannot be queued frees the message and leaves the handle the
// caller's. Returns whether it was queued.
bool PostConnectResult(const ConnectAttempt& attempt, CMainWndPort::UiTaskHandler handler, int code,
                       std::wstring* message, HANDLE process);

// For the port's destructor and its queue: frees the task's record when it
// is a connect result (none of it runs); false for any other task.
bool DropConnectResult(const CMainWndPort::UiTask& task);
