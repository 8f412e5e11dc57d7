// The face each client window shows the services: its result handlers, its
// window handle, its worker manager and (the main window) the core-watcher
// thread id. The windows derive from these ports, so the services reach
// them without including a window header; workers post through the global
// instance pointers:
//   PostToInstance(MainWndInstance, &CMainWndPort::OnStatusOk, 0, message);
//
// Every handler runs on the window's UI thread with (code, message). A heap
// std::wstring message is deleted by the handler unless it hands it on; the
// comments say where the message slot carries something else.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "client/services/common/MsgDispatch.h"
#include "client/services/common/WorkerThreads.h"

class CMainWndPort : public CMsgDispatch<CMainWndPort> {
public:
    // Frees the sign-in and connect results still queued (SignInResults.h,
    // ConnectResults.h): by now the window has stopped its workers and
    // cleared its instance pointer.
    ~CMainWndPort() override;
    virtual HWND GetHWND() const = 0;
    virtual CWindowMultiThreadManager& ThreadManager() = 0;

    // Thread id of the running core watcher; 0 while none runs.
    unsigned CoreWatcherThreadId() const { return coreWatcherThreadId_.load(); }
    void SetCoreWatcherThreadId(unsigned id) { coreWatcherThreadId_.store(id); }
    // Clears the id only while it still names that thread (a watcher that has
    // ended or was stopped); a newer watcher's id stays.
    bool ClearCoreWatcherThreadId(unsigned id) { return coreWatcherThreadId_.compare_exchange_strong(id, 0u); }

    // StatusWorker: message is the global StatusInfo (not owned).
    virtual void OnStatusOk(int code, std::wstring* message) = 0;
    // StatusWorker: code 1 offers the official web site; heap message.
    virtual void OnStatusFailed(int code, std::wstring* message) = 0;
    // CheckUpdateWorker: message is the global StatusInfo (not owned).
    virtual void OnUpdateCheckOk(int code, std::wstring* message) = 0;
    virtual void OnUpdateCheckFailed(int code, std::wstring* message) = 0;
    // AutoLoginWorker: reads neither argument.
    virtual void OnAutoLoginOk(int code, std::wstring* message) = 0;
    virtual void OnAutoLoginFailed(int code, std::wstring* message) = 0;
    // CancelAccountWorker: reads neither argument on success.
    virtual void OnAccountCancelled(int code, std::wstring* message) = 0;
    virtual void OnAccountCancelFailed(int code, std::wstring* message) = 0;
    // DeviceListWorker: message is the global device list (not owned, not to
    // be written: GetDeviceListRecord).
    virtual void OnDeviceListOk(int code, std::wstring* message) = 0;
    virtual void OnDeviceListFailed(int code, std::wstring* message) = 0;
    // DeviceOfflineWorker: message carries the removed device id as a value.
    virtual void OnDeviceRemoved(int code, std::wstring* message) = 0;
    virtual void OnDeviceRemoveFailed(int code, std::wstring* message) = 0;
    // The sign-in is no longer valid; takes the heap message. Posted only
    // as a result of that sign-in (PostForcedLogout, SignInResults.h).
    virtual void ForceLogout(int code, std::wstring* message) = 0;
    // NodeListWorker: reads neither argument on success.
    virtual void OnNodeListOk(int code, std::wstring* message) = 0;
    virtual void OnNodeListFailed(int code, std::wstring* message) = 0;
    // ConnectWorker, through RunConnectResult: code is the tunnel program's
    // process handle code (TunnelWatch.h), whose handle the handler now
    // owns, message null.
    virtual void OnConnected(int code, std::wstring* message) = 0;
    // ConnectWorker, through RunConnectResult: code 400 for a rejected
    // sign-in, else 0; heap message.
    virtual void OnConnectFailed(int code, std::wstring* message) = 0;
    // Line-switch DisconnectWorker: reads neither argument.
    virtual void Reconnect(int code, std::wstring* message) = 0;
    // CoreWatchWorker: code is the handle code of the program it watched (the
    // code OnConnected received); heap report text.
    virtual void OnCoreExited(int code, std::wstring* message) = 0;
    // DisconnectWorker members; only ShowErrorBox receives a heap message.
    virtual void OnDisconnected(int code, std::wstring* message) = 0;
    virtual void LogoutToLogin(int code, std::wstring* message) = 0;
    virtual void ShowErrorBox(int code, std::wstring* message) = 0;
    virtual void ExitAfterDisconnect(int code, std::wstring* message) = 0;
    virtual void UpdateAfterDisconnect(int code, std::wstring* message) = 0;
    // The background disconnection after a failed connect has ended; reads
    // neither argument.
    virtual void OnBackgroundDisconnected(int code, std::wstring* message) = 0;

    // A result of one sign-in (PostSignInResult, SignInResults.h; the message
    // slot carries its record): runs its handler while that sign-in lasts,
    // else drops it.
    void RunSignInResult(int code, std::wstring* message);

    // The connect whose results the window waits for (ConnectAttempt's
    // serial; 0: none). Set on the window's thread when it starts a connect,
    // and cleared when that connect has answered or was given up.
    void AwaitConnect(unsigned serial) { awaitedConnect_ = serial; }
    unsigned AwaitedConnect() const { return awaitedConnect_; }
    // A result of the connect worker (PostConnectResult, ConnectResults.h;
    // the message slot carries its record): runs its handler only for the
    // connect the window waits for, else drops it with what it holds.
    void RunConnectResult(int code, std::wstring* message);

private:
    std::atomic<unsigned> coreWatcherThreadId_{0};
    // Read and written on the window's thread only.
    unsigned awaitedConnect_ = 0;
};

class CLoginWndPort : public CMsgDispatch<CLoginWndPort> {
public:
    virtual HWND GetHWND() const = 0;
    virtual CWindowMultiThreadManager& ThreadManager() = 0;

    // AutoLoginWorkerForLogin and LoginWorker: reads neither argument.
    virtual void CloseWithOk(int code, std::wstring* message) = 0;
    virtual void OnLoginFailed(int code, std::wstring* message) = 0;
    // ForgotPasswordWorker: both receive a heap message.
    virtual void OnForgotPasswordSent(int code, std::wstring* message) = 0;
    virtual void OnForgotPasswordFailed(int code, std::wstring* message) = 0;
};

class CSetPwdWndPort : public CMsgDispatch<CSetPwdWndPort> {
public:
    // As the main window's.
    ~CSetPwdWndPort() override;
    virtual HWND GetHWND() const = 0;
    virtual CWindowMultiThreadManager& ThreadManager() = 0;

    // ChangePasswordWorker, through RunSignInResult: reads neither argument.
    virtual void OnPasswordChanged(int code, std::wstring* message) = 0;
    // Code 400 hands the message on to the main window's ForceLogout.
    virtual void OnPasswordChangeFailed(int code, std::wstring* message) = 0;

    // A result of the dialog's sign-in (PostSignInResultTo, SignInResults.h).
    void RunSignInResult(int code, std::wstring* message);
};

class CSetEmailWndPort : public CMsgDispatch<CSetEmailWndPort> {
public:
    // As the main window's.
    ~CSetEmailWndPort() override;
    virtual HWND GetHWND() const = 0;
    virtual CWindowMultiThreadManager& ThreadManager() = 0;

    // BindEmailWorker, through RunSignInResult: reads neither argument.
    virtual void CloseWithOk(int code, std::wstring* message) = 0;
    // Code 400 hands the message on to the main window's ForceLogout.
    virtual void OnBindEmailFailed(int code, std::wstring* message) = 0;

    // A result of the dialog's sign-in (PostSignInResultTo, SignInResults.h).
    void RunSignInResult(int code, std::wstring* message);
};

// Set by each window's constructor; cleared by its destructor with
// ClearInstancePointer after TerminateAll.
extern CMainWndPort* MainWndInstance;
extern CLoginWndPort* LoginWndInstance;
extern CSetPwdWndPort* SetPwdWndInstance;
extern CSetEmailWndPort* SetEmailWndInstance;
