#include "client/services/tunnel/ConnectResults.h"

#include <memory>

#include "client/services/account/SignInResults.h"
#include "client/services/tunnel/ConnectAttempt.h"

ConnectResult::~ConnectResult()
{
    delete message;
    if (process) CloseHandle(process);
}

bool PostConnectResult(const ConnectAttempt& attempt, CMainWndPort::UiTaskHandler handler, int code,
                       std::wstring* message, HANDLE process)
{
    std::unique_ptr<ConnectResult> result(new ConnectResult{attempt.Serial(), handler, code, message, process});
    if (!PostToInstance(MainWndInstance, &CMainWndPort::RunConnectResult, 0,
                        reinterpret_cast<std::wstring*>(result.get()))) {
        // The record and its text go here; the handle stays the caller's.
        result->process = nullptr;
        return false;
    }
    result.release();
    return true;
}

bool DropConnectResult(const CMainWndPort::UiTask& task)
{
    if (task.handler != static_cast<CMainWndPort::UiTaskHandler>(&CMainWndPort::RunConnectResult)) return false;
    delete reinterpret_cast<ConnectResult*>(task.message);
    return true;
}

void CMainWndPort::RunConnectResult(int /*code*/, std::wstring* message)
{
    std::unique_ptr<ConnectResult> result(reinterpret_cast<ConnectResult*>(message));
    if (!result || !result->handler || result->serial == 0 || result->serial != AwaitedConnect()) return;
    // The handler owns what it is given from here on.
    std::wstring* text = result->message;
    result->message = nullptr;
    result->process = nullptr;
    (this->*result->handler)(result->code, text);
}

CMainWndPort::~CMainWndPort()
{
    // By now the window has stopped its workers and cleared its instance
    // pointer: what is still queued is freed, and none of it runs.
    UiTask task;
    while (PopTask(task)) {
        if (!DropSignInResult(*this, task)) DropConnectResult(task);
    }
}
