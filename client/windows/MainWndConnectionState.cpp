// The window's side of its connection and session state: every event goes
// through Dispatch, which asks the state's step (ConnectionState.cpp) what
// follows and carries it out: the worker, the look, the boxes and what ends
// the program. A box's answer is an event of its own, so whatever happened
// while the box was open is looked at again.
#include <cstdint>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/ApiRequest.h"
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
// How long a stopped connect worker may take to undo what it set up: it
// watches its stop in libcurl, in the port wait and between its steps.
const DWORD kStoppedConnectWaitMs = 1500;
// How long the close of a connection given up for a way out may take before
// the window goes on: a sign-out would take the token it is sent with, a
// closed window the worker sending it.
const DWORD kAbandonedCloseWaitMs = 1500;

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
    void* param = ChosenLineParam();
    switch (worker) {
    case ConnectionWorker::None:
        return true;
    case ConnectionWorker::Connect: {
        // The worker reads the line now: it is the line in use from here.
        ShownLine line;
        line.id = static_cast<int>(reinterpret_cast<intptr_t>(param));
        if (const CControlUI* name = Find(L"line_name")) line.name = name->GetText().GetData();
        if (const CControlUI* flag = Find(L"line_flag")) line.flag = flag->GetBkImage();
        // For the sign-in now: the worker takes the order.
        const unsigned id = StartConnectWorker(workers_, ConnectOrder{SignInGeneration(), line.id});
        if (id == 0) return false;
        connectWorker_ = id;
        lineInUse_ = line;
        return true;
    }
    case ConnectionWorker::Stop:
        proc = &DisconnectWorkerStop;
        break;
    case ConnectionWorker::SwitchLine:
        proc = &DisconnectWorkerSwitchLine;
        param = reinterpret_cast<void*>(static_cast<intptr_t>(event.code));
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
        param = nullptr;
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
    return workers_.StartThread(proc, param) != 0;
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
    if (effects.abandonConnect) StopConnectWorker();
    if (effects.endTunnel) {
        const unsigned closer = EndTunnelAtOnce();
        // The service hears of a connection given up before the window goes on.
        if (effects.abandonConnect && closer != 0) workers_.WaitForThread(closer, kAbandonedCloseWaitMs);
    }
    if (effects.clearProxy) DisableConnectionProxy();
    if (effects.settleOwed) SettleBackgroundDisconnect();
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
    EndTunnelNow(kSessionEndCoreWaitMs);
    // The service hears of it when it answers at once; a stopped connect
    // still on its way gets as long to give up.
    if (GetCurrentConnection().connectid > 0) workers_.StartThread(&CloseRequestWorker, nullptr);
    WaitForWorkerThreads(kSessionEndDrainMs);
    // Whatever a stopped worker did meanwhile goes as well.
    EndTunnelNow(kSessionEndCoreWaitMs);
    trayIcon_.Remove();
}

unsigned CMainWnd::EndTunnelAtOnce()
{
    EndTunnelNow(kEndAtOnceCoreWaitMs);
    if (GetCurrentConnection().connectid <= 0) return 0;
    // Owed like a failed connect's closing, so the next connect waits for it
    // instead of being torn down by it.
    ExpectBackgroundDisconnect();
    const unsigned closer = workers_.StartThread(&DisconnectWorkerAfterFailure, nullptr);
    if (closer == 0) SettleBackgroundDisconnect();
    return closer;
}

void CMainWnd::StopConnectWorker()
{
    // The id outlives the worker and ids are reused: only a connect worker
    // still recorded under it is stopped.
    if (connectWorker_ != 0 && workers_.FindThreadProc(connectWorker_) == &ConnectWorker)
        workers_.RemoveThread(connectWorker_, true);
    connectWorker_ = 0;
    // Until it has returned it may still store the connection the service
    // granted or start the tunnel program; both must be seen by what follows.
    workers_.WaitForStoppedThreads(kStoppedConnectWaitMs);
}
