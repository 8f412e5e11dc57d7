// The window's side of its connection and session state: every event goes
// through Dispatch, which asks the state's step (ConnectionState.cpp) what
// follows and carries it out: the worker, the look, the boxes and what ends
// the program. A box's answer is an event of its own, so whatever happened
// while the box was open is looked at again.
#include <cstdint>
#include <memory>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/tunnel/ConnectAttempt.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/ClientSettings.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/WorkerNotStarted.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

typedef ConnectionEventKind Kind;

// At the session's end: how long the tunnel program may take to go, and how
// long the stopped workers and the close request may take. The system
// gives a few seconds in all.
const DWORD kSessionEndCoreWaitMs = 500;
const DWORD kSessionEndDrainMs = 1500;
// How long a tunnel program taken down at once may take to go.
const DWORD kEndAtOnceCoreWaitMs = 1000;

}  // namespace

void CMainWnd::Dispatch(const ConnectionEvent& event)
{
    ConnectionStep step = StepConnection(connection_, event);
    if (step.effects.worker != ConnectionWorker::None && !StartConnectionWorker(step.effects.worker, event))
        step = StepConnectionRefused(connection_, event);
    const bool waited = IsWaiting(connection_);
    connection_ = step.next;
    const bool waits = IsWaiting(connection_);
    if (CControlUI* host = Find(L"main_page")) {
        if (waits && !waited) manager_.StartTimer(host, TIMER_CONNECTION_WAIT, kConnectionWaitMs);
        if (!waits && waited) manager_.StopTimer(host, TIMER_CONNECTION_WAIT);
    }
    ApplyConnectionEffects(step.effects, event);
}

bool CMainWnd::StartConnectionWorker(ConnectionWorker worker, const ConnectionEvent& event)
{
    WorkerProc proc = nullptr;
    switch (worker) {
    case ConnectionWorker::None:
        return true;
    case ConnectionWorker::Connect: {
        // The worker reads the line now: it is the line in use from here.
        ShownLine line;
        line.id = static_cast<int>(reinterpret_cast<intptr_t>(ChosenLineParam()));
        if (const CControlUI* name = Find(L"line_name")) line.name = name->GetText().GetData();
        if (const CControlUI* flag = Find(L"line_flag")) line.flag = flag->GetBkImage();
        // For the sign-in now; the window waits for this connect's results
        // only, and whatever it begins at the service goes with it.
        const ConnectAttemptRef attempt =
            std::make_shared<ConnectAttempt>(++connectSerial_, SignInGeneration(), line.id);
        // A close of the connection before it that is still on its way to
        // the service goes first (a line switch's, a stop's just before).
        attempt->Follow(attempt_);
        const unsigned id = StartConnectWorker(workers_, attempt);
        if (id == 0) return false;
        connectWorker_ = id;
        attempt_ = attempt;
        AwaitConnect(attempt->Serial());
        lineInUse_ = line;
        return true;
    }
    case ConnectionWorker::Stop:
        proc = &DisconnectWorkerStop;
        break;
    case ConnectionWorker::SwitchLine:
        proc = &DisconnectWorkerSwitchLine;
        break;
    case ConnectionWorker::CoreExited:
        proc = &DisconnectWorkerCoreExited;
        break;
    case ConnectionWorker::Exit:
        proc = &DisconnectWorkerExit;
        break;
    case ConnectionWorker::Logout:
        proc = &DisconnectWorkerLogout;
        break;
    case ConnectionWorker::Update:
        proc = &DisconnectWorkerUpdate;
        break;
    case ConnectionWorker::AfterFailure:
        proc = &DisconnectWorkerAfterFailure;
        break;
    case ConnectionWorker::CoreWatch: {
        // The code carries the handle's low 32 bits; LONG_PTR takes it back
        // sign-extended, which restores every kernel handle.
        const LONG_PTR handle = reinterpret_cast<LONG_PTR>(ProcessHandleFromCode(event.code));
        const unsigned watcher =
            workers_.StartThread(&CoreWatchWorker, reinterpret_cast<HANDLE>(handle), &CloseUnwatchedProcess);
        if (watcher == 0) return false;
        coreHandle_ = handle;
        SetCoreWatcherThreadId(watcher);
        return true;
    }
    }
    // Every disconnection closes the connection of the tunnel's attempt.
    return workers_.StartThread(proc, AttemptParam(attempt_)) != 0;
}

void CMainWnd::ApplyConnectionEffects(const ConnectionEffects& effects, const ConnectionEvent& event)
{
    if (event.kind == Kind::ConnectSucceeded && !effects.watchCore) {
        // Nobody will wait on the handle, so it is closed here, once.
        CloseHandle(ProcessHandleFromCode(event.code));
        coreHandle_ = 0;
    }
    if (effects.forgetCore) coreHandle_ = 0;
    if (effects.watcherEnded) SetCoreWatcherThreadId(0);
    if (effects.abandonConnect) GiveUpConnect();
    if (effects.endTunnel) EndTunnelAtOnce();
    if (effects.clearProxy) DisableConnectionProxy();
    if (effects.restoreLine) RestoreLineInUse();
    // Before the window closes or the login window opens: the credentials
    // of a confirmed logout never outlive the program.
    if (effects.signOut) Logout(SignInGeneration());
    ShowLook(effects.look);
    if (effects.enableStart) {
        CControlUI* button = Find(L"start_btn");
        if (button && button->GetUserData().IsEmpty()) button->SetEnabled(true);
    }
    // Last: an action or a box may run a modal loop, and the answer is an
    // event of its own.
    RunConnectionAction(effects);
    ShowConnectionBox(effects.box, effects.text);
}

void CMainWnd::RunConnectionAction(const ConnectionEffects& effects)
{
    switch (effects.action) {
    case ConnectionAction::None:
        break;
    case ConnectionAction::CheckLine:
        Connect();
        break;
    case ConnectionAction::Close:
        HideAndClose();
        break;
    case ConnectionAction::UpdateAndClose:
        // Gone for the user before the updater's error box, if one opens; the
        // window closes once it is answered.
        HideWindowAndIcon();
        LaunchUpdater();
        Close(0);
        break;
    case ConnectionAction::LaunchUpdater:
        LaunchUpdater();
        break;
    case ConnectionAction::ReturnToLogin:
        ReturnToLogin();
        break;
    case ConnectionAction::ApplyUser:
        ApplyUserInfo();
        break;
    case ConnectionAction::PostForcedLogout:
        // The connect was rejected for the sign-in now.
        PostForcedLogout(SignInGeneration(), new std::wstring(effects.text));
        break;
    case ConnectionAction::EndTunnel:
        EndTunnelForSessionEnd();
        HideAndClose();
        break;
    }
}

void CMainWnd::ShowConnectionBox(ConnectionBox box, const std::wstring& text)
{
    switch (box) {
    case ConnectionBox::None:
        break;
    case ConnectionBox::AskExit:
        if (ShowMessageBox(m_hWnd, L"Vexa VPN", L"退出程序将停止加速，确定退出吗？", kMessageBoxTwoButtons, L"确定",
                           L"取消") == kMessageBoxFirst)
            Dispatch(ConnectionEvent(Kind::ExitConfirmed));
        break;
    case ConnectionBox::AskLogout: {
        // The question is about the account signed in when it was asked: a
        // sign-out (and maybe the next sign-in) under it ends it.
        const unsigned signIn = SignInGeneration();
        if (ShowAccountMessageBox(m_hWnd, L"Vexa VPN", L"退出登录将停止加速，确定退出吗？", kMessageBoxTwoButtons,
                                  L"确定", L"取消") == kMessageBoxFirst &&
            signIn == SignInGeneration())
            Dispatch(ConnectionEvent(Kind::LogoutConfirmed));
        break;
    }
    case ConnectionBox::AskGuestLogout: {
        const unsigned signIn = SignInGeneration();
        if (ShowAccountMessageBox(m_hWnd, L"切换账户", L"退出匿名账户之后，需要重新授权一键登录", kMessageBoxTwoButtons,
                                  L"确定", L"取消") == kMessageBoxFirst &&
            signIn == SignInGeneration())
            Dispatch(ConnectionEvent(Kind::LogoutConfirmed));
        break;
    }
    case ConnectionBox::ForcedLogout: {
        const unsigned signIn = SignInGeneration();
        ShowAccountMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
        if (signIn == SignInGeneration()) Dispatch(ConnectionEvent(Kind::ForcedLogoutSeen));
        break;
    }
    case ConnectionBox::Message:
        ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
        break;
    case ConnectionBox::NotStarted:
        ShowNotStartedBox();
        break;
    }
}

void CMainWnd::ShowNotStartedBox()
{
    ShowMessageBox(m_hWnd, L"Vexa VPN", kWorkerNotStartedText, kMessageBoxOneButton, L"我知道了", L"取消");
}

void CMainWnd::ShowNotStartedLater(int /*code*/, std::wstring* /*message*/)
{
    ShowNotStartedBox();
}

void CMainWnd::OnConnectionWaitTimer()
{
    ConnectionEvent tick(Kind::WaitTick);
    // A box of the window (or a dialog) is still open: its answer comes first.
    tick.input = IsWindowEnabled(m_hWnd) != FALSE;
    if (tick.input && (connection_.pending & kPendingSwitchAccount))
        tick.guest = ReadClientValue(L"account").empty() || ReadClientValue(L"pwd").empty();
    Dispatch(tick);
}

void CMainWnd::OnSessionEnding()
{
    // Closing already, the window may still wait for a box's answer (the
    // updater's error): it closes now, and its box goes with it.
    if (connection_.phase == ConnectionPhase::Closing) {
        HideAndClose();
        return;
    }
    Dispatch(ConnectionEvent(Kind::SessionEnding));
}

void CMainWnd::EndTunnelForSessionEnd()
{
    // The workers stop first: none may start the tunnel program or set the
    // proxy again, and none posts anything any more.
    workers_.TerminateAll();
    SetCoreWatcherThreadId(0);
    coreHandle_ = 0;
    AwaitConnect(0);
    EndTunnelNow(kSessionEndCoreWaitMs);
    // The service hears of it when it answers at once; a stopped connect
    // whose request is at the service gets as long to close what it is
    // granted.
    if (attempt_) {
        attempt_->GiveUp();
        if (attempt_->OwesClose()) StartAttemptClose(workers_, attempt_);
    }
    WaitForWorkerThreads(kSessionEndDrainMs);
    // Whatever a stopped worker did meanwhile goes as well.
    EndTunnelNow(kSessionEndCoreWaitMs);
    trayIcon_.Remove();
}

void CMainWnd::EndTunnelAtOnce()
{
    EndTunnelNow(kEndAtOnceCoreWaitMs);
    // The close carries the credentials it was granted to: the window goes
    // on (a sign-out, a closed window) without waiting for it, and the
    // shut-down's wait for the workers bounds it at the exit.
    if (attempt_ && attempt_->OwesClose()) StartAttemptClose(workers_, attempt_);
    attempt_.reset();
}

void CMainWnd::GiveUpConnect()
{
    // The id outlives the worker and ids are reused: only a connect worker
    // still recorded under it is stopped. It undoes its own program and
    // proxy, and the next connect's worker waits for that before it starts
    // its own; the window goes on at once.
    if (connectWorker_ != 0 && workers_.FindThreadProc(connectWorker_) == &ConnectWorker)
        workers_.RemoveThread(connectWorker_, true);
    connectWorker_ = 0;
    // Its results still queued are dropped; a connection the service grants
    // it from now on is closed by whoever receives it.
    AwaitConnect(0);
    if (attempt_) attempt_->GiveUp();
}
