#include "client/windows/ConnectionState.h"

namespace {

typedef ConnectionPhase Phase;
typedef ConnectionEventKind Kind;

ConnectionStep Stay(const ConnectionState& state)
{
    return ConnectionStep{state, ConnectionEffects()};
}

ConnectionStep BeginTeardown(ConnectionState state, Teardown teardown, ConnectionWorker worker, StartLook look)
{
    state.phase = Phase::Disconnecting;
    state.answered = false;
    state.teardown = teardown;
    state.reported = false;
    ConnectionStep step{state, ConnectionEffects()};
    step.effects.worker = worker;
    step.effects.look = look;
    step.effects.forgetCore = true;
    return step;
}

ConnectionStep Close(ConnectionState state, ConnectionAction action)
{
    // An update accepted while the tunnel was up ends the program with the
    // updater, whatever closes the window first.
    if (action == ConnectionAction::Close && (state.pending & kPendingUpdate))
        action = ConnectionAction::UpdateAndClose;
    if (action == ConnectionAction::UpdateAndClose) state.pending &= ~kPendingUpdate;
    const bool signOut = OwesSignOut(state);
    state.phase = Phase::Closing;
    state.answered = false;
    state.teardown = Teardown::None;
    state.reported = false;
    state.signOutOwed = false;
    ConnectionStep step{state, ConnectionEffects()};
    step.effects.action = action;
    step.effects.signOut = signOut;
    return step;
}

ConnectionStep Box(const ConnectionState& state, ConnectionBox box, const std::wstring& text = std::wstring())
{
    ConnectionStep step{state, ConnectionEffects()};
    step.effects.box = box;
    step.effects.text = text;
    return step;
}

// The question of an ask: it answers the same ask waiting as well, which is
// then not asked a second time.
ConnectionStep Ask(ConnectionState state, ConnectionBox box, unsigned ask, const std::wstring& text = std::wstring())
{
    state.pending &= ~ask;
    if (ask == kPendingForceLogout) state.forcedText.clear();
    return Box(state, box, text);
}

// The connect worker has not answered: nothing is up that the user would
// lose, and its wait (the tunnel program's port, the service) may be long.
bool IsConnectUnanswered(const ConnectionState& state)
{
    return state.phase == Phase::Connecting && !state.answered;
}

// The state once a connect that has not answered is given up: no tunnel,
// and no line switch left to follow.
ConnectionState WithoutConnect(ConnectionState state)
{
    state.phase = Phase::Idle;
    state.answered = false;
    state.pending &= ~kPendingSwitchLine;
    return state;
}

// A way out's step from the state without the connect: the connect worker
// stops first and what it set up goes at once, with the start button back.
ConnectionStep AfterAbandon(ConnectionStep step)
{
    step.effects.abandonConnect = true;
    step.effects.endTunnel = true;
    if (step.effects.look == StartLook::Unchanged) step.effects.look = StartLook::Disconnected;
    return step;
}

// An exit, an update or a logout waits for the connection to settle.
bool WayOutWaits(const ConnectionState& state)
{
    return (state.pending & ~kPendingSwitchLine) != 0 || state.logout == LogoutStep::Waiting;
}

// Keeps the ask until the connection has settled.
ConnectionStep Wait(ConnectionState state, unsigned ask)
{
    state.pending |= ask;
    return ConnectionStep{state, ConnectionEffects()};
}

ConnectionStep ToLoginWindow(ConnectionState state)
{
    if (state.pending & (kPendingExit | kPendingUpdate)) {
        // Leaving the program waits: the window closes instead of the login
        // window, but the sign-out still happens.
        state.logout = LogoutStep::None;
        state.pending &= ~kPendingExit;
        state.signOutOwed = true;
        return Close(state, ConnectionAction::Close);
    }
    state.logout = LogoutStep::LoginWindow;
    // What the signed-out account asked for goes with it; the next account
    // must not be signed out or switched by it.
    state.pending = 0;
    state.forcedText.clear();
    // ReturnToLogin signs out.
    state.signOutOwed = false;
    ConnectionStep step{state, ConnectionEffects()};
    step.effects.look = StartLook::Disconnected;
    step.effects.action = ConnectionAction::ReturnToLogin;
    return step;
}

// A logout whose question is answered, or whose rejection was seen: the
// connection goes down first.
ConnectionStep ProceedWithLogout(ConnectionState state)
{
    if (state.phase == Phase::Connected) {
        state.logout = LogoutStep::None;
        return BeginTeardown(state, Teardown::Logout, ConnectionWorker::Logout, StartLook::Unchanged);
    }
    return ToLoginWindow(state);
}

ConnectionStep OnExitAsked(const ConnectionState& state)
{
    if (IsLeaving(state)) return Stay(state);
    // Nothing is up yet: the user leaves now, without a question.
    if (IsConnectUnanswered(state)) return AfterAbandon(OnExitAsked(WithoutConnect(state)));
    // A tunnel coming up or going down settles first: its late result must
    // not leave a tunnel behind the closed window.
    if (!IsSettled(state)) return Wait(state, kPendingExit);
    if (state.phase == Phase::Idle) return Close(state, ConnectionAction::Close);
    if (!state.exitConfirmed) return Ask(state, ConnectionBox::AskExit, kPendingExit);
    return BeginTeardown(state, Teardown::Exit, ConnectionWorker::Exit, StartLook::Unchanged);
}

ConnectionStep OnSwitchAccountAsked(const ConnectionState& state, bool guest)
{
    if (IsLoggingOut(state) || IsLeaving(state)) return Stay(state);
    if (IsConnectUnanswered(state)) {
        // A guest's question comes first and gives up nothing: 取消 leaves
        // the connect running, 确定 gives it up (LogoutConfirmed).
        if (guest) return Ask(state, ConnectionBox::AskGuestLogout, kPendingSwitchAccount);
        return AfterAbandon(ToLoginWindow(WithoutConnect(state)));
    }
    if (!IsSettled(state)) return Wait(state, kPendingSwitchAccount);
    if (state.phase == Phase::Connected) return Ask(state, ConnectionBox::AskLogout, kPendingSwitchAccount);
    // A guest signs in again only by the device's own authorisation.
    if (guest) return Ask(state, ConnectionBox::AskGuestLogout, kPendingSwitchAccount);
    return ToLoginWindow(state);
}

ConnectionStep OnForcedLogout(const ConnectionState& state, const std::wstring& text)
{
    // One logout at a time: a second rejection says nothing new.
    if (IsLoggingOut(state) || IsLeaving(state)) return Stay(state);
    if (IsConnectUnanswered(state)) return AfterAbandon(OnForcedLogout(WithoutConnect(state), text));
    if (!IsSettled(state)) {
        ConnectionStep step = Wait(state, kPendingForceLogout);
        step.next.forcedText = text;
        return step;
    }
    ConnectionState next = state;
    next.logout = LogoutStep::Told;
    return Ask(next, ConnectionBox::ForcedLogout, kPendingForceLogout, text);
}

ConnectionStep OnForcedLogoutSeen(const ConnectionState& state)
{
    if (state.logout != LogoutStep::Told) return Stay(state);
    if (IsLeaving(state)) {
        // The window closes anyway, but signed out.
        ConnectionState next = state;
        next.logout = LogoutStep::None;
        next.signOutOwed = true;
        return Stay(next);
    }
    if (IsConnectUnanswered(state)) return AfterAbandon(ProceedWithLogout(WithoutConnect(state)));
    // The tunnel may have ended or begun to go down while the box was open:
    // the logout then waits for that instead of starting a second
    // disconnection or opening the login window under its report.
    if (!IsSettled(state)) {
        ConnectionState next = state;
        next.logout = LogoutStep::Waiting;
        return Stay(next);
    }
    return ProceedWithLogout(state);
}

// An update waiting (kPendingUpdate) was accepted while the tunnel was up:
// it ends the program once the connection has settled, as one accepted
// while connected does. One accepted with no tunnel leaves the program open.
ConnectionStep OnUpdateAccepted(const ConnectionState& state)
{
    if (IsLeaving(state)) return Stay(state);
    // The updater replaces the program the connect would start.
    if (IsConnectUnanswered(state)) return AfterAbandon(OnUpdateAccepted(WithoutConnect(state)));
    const bool ends = IsTunnelUp(state) || (state.pending & kPendingUpdate);
    if (!ends) {
        ConnectionStep step = Stay(state);
        step.effects.action = ConnectionAction::LaunchUpdater;
        return step;
    }
    // A disconnection of the start button, a line switch, the tunnel
    // program's end or a logout runs: the update waits for it instead of
    // starting a second one.
    if (!IsSettled(state)) return Wait(state, kPendingUpdate);
    if (state.phase == Phase::Idle) return Close(state, ConnectionAction::UpdateAndClose);
    ConnectionState next = state;
    next.pending &= ~kPendingUpdate;
    return BeginTeardown(next, Teardown::Update, ConnectionWorker::Update, StartLook::Unchanged);
}

// The ask a poll runs once the connection has settled, the highest first:
// the state without it, and the ask as the event it stands for.
ConnectionState TakeWaiting(const ConnectionState& state, const ConnectionEvent& tick, ConnectionEvent& ask)
{
    ConnectionState next = state;
    if (next.pending & kPendingExit) {
        next.pending &= ~kPendingExit;
        ask = ConnectionEvent(Kind::ExitAsked);
    } else if (next.pending & kPendingUpdate) {
        // Kept: it tells the update that the tunnel was up when accepted.
        ask = ConnectionEvent(Kind::UpdateAccepted);
    } else if (next.logout == LogoutStep::Waiting) {
        next.logout = LogoutStep::Told;
        ask = ConnectionEvent(Kind::ForcedLogoutSeen);
    } else if (next.pending & kPendingForceLogout) {
        next.pending &= ~kPendingForceLogout;
        ask = ConnectionEvent(Kind::ForcedLogout);
        ask.text = next.forcedText;
        next.forcedText.clear();
    } else if (next.pending & kPendingSwitchAccount) {
        next.pending &= ~kPendingSwitchAccount;
        ask = ConnectionEvent(Kind::SwitchAccountAsked);
        ask.guest = tick.guest;
    } else {
        // Last: a logout or a leave ends the tunnel anyway.
        next.pending &= ~kPendingSwitchLine;
        ask = ConnectionEvent(Kind::LineSwitched);
    }
    return next;
}

// A box of the window (or a dialog) is open: its answer comes first.
bool WaitingMayRun(const ConnectionState& state, const ConnectionEvent& tick)
{
    return IsWaiting(state) && IsSettled(state) && tick.input;
}

}  // namespace

bool ConnectionState::operator==(const ConnectionState& other) const
{
    return phase == other.phase && answered == other.answered && teardown == other.teardown &&
           reported == other.reported && background == other.background && logout == other.logout &&
           exitConfirmed == other.exitConfirmed && pending == other.pending && forcedText == other.forcedText &&
           signOutOwed == other.signOutOwed;
}

bool IsSettled(const ConnectionState& state)
{
    return (state.phase == Phase::Idle || state.phase == Phase::Connected) && !state.background;
}

bool IsLoggingOut(const ConnectionState& state)
{
    return state.logout != LogoutStep::None ||
           (state.phase == Phase::Disconnecting && state.teardown == Teardown::Logout);
}

bool IsLeaving(const ConnectionState& state)
{
    return state.phase == Phase::Closing || (state.phase == Phase::Disconnecting &&
                                             (state.teardown == Teardown::Exit || state.teardown == Teardown::Update));
}

bool IsTunnelUp(const ConnectionState& state)
{
    return state.phase == Phase::Connected || (state.phase == Phase::Connecting && state.answered) ||
           (state.phase == Phase::Disconnecting && !state.reported);
}

bool IsRingShown(const ConnectionState& state)
{
    if (state.phase == Phase::Connecting) return true;
    return state.phase == Phase::Disconnecting &&
           (state.teardown == Teardown::Stop || state.teardown == Teardown::SwitchLine ||
            state.teardown == Teardown::CoreExited);
}

bool IsWaiting(const ConnectionState& state)
{
    return state.phase != Phase::Closing && (state.pending != 0 || state.logout == LogoutStep::Waiting);
}

bool OwesSignOut(const ConnectionState& state)
{
    return state.signOutOwed || state.logout == LogoutStep::Waiting ||
           (state.phase == Phase::Disconnecting && state.teardown == Teardown::Logout);
}

ConnectionStep StepConnection(const ConnectionState& state, const ConnectionEvent& event)
{
    if (state.phase == Phase::Closing) return Stay(state);
    switch (event.kind) {
    case Kind::StartClicked:
        // Nothing may overlap a connect or a disconnection under way, nor an
        // exit or a logout.
        if (IsLoggingOut(state) || IsLeaving(state) || !IsSettled(state)) return Stay(state);
        if (state.phase == Phase::Connected)
            return BeginTeardown(state, Teardown::Stop, ConnectionWorker::Stop, StartLook::Stopping);
        // No connect starts under a way out that waits: it runs at the next
        // poll and would only stop the connect again.
        if (WayOutWaits(state)) return Stay(state);
        {
            ConnectionStep step = Stay(state);
            step.effects.action = ConnectionAction::CheckLine;
            return step;
        }

    case Kind::LineChecked: {
        if (state.phase != Phase::Idle || !IsSettled(state) || IsLoggingOut(state) || WayOutWaits(state))
            return Stay(state);
        ConnectionState next = state;
        next.phase = Phase::Connecting;
        next.answered = false;
        // The connect takes the line chosen now.
        next.pending &= ~kPendingSwitchLine;
        ConnectionStep step{next, ConnectionEffects()};
        step.effects.worker = ConnectionWorker::Connect;
        step.effects.look = StartLook::Starting;
        return step;
    }

    case Kind::ConnectSucceeded: {
        ConnectionStep step = Stay(state);
        if (state.phase != Phase::Connecting || state.answered) return step;
        step.next.answered = true;
        step.effects.worker = ConnectionWorker::CoreWatch;
        step.effects.look = StartLook::RingFinishing;
        step.effects.watchCore = true;
        return step;
    }

    case Kind::ConnectFailed: {
        if (state.phase != Phase::Connecting) return Stay(state);
        ConnectionState next = state;
        next.phase = Phase::Idle;
        next.answered = false;
        ConnectionStep step{next, ConnectionEffects()};
        if (event.connectionOpen) {
            // The connection the service granted is closed in the background;
            // the start button waits for that.
            step.effects.clearProxy = true;
            step.effects.worker = ConnectionWorker::AfterFailure;
            step.next.background = true;
        }
        step.effects.look = StartLook::Disconnected;
        if (event.rejected) {
            step.effects.action = ConnectionAction::PostForcedLogout;
        } else {
            step.effects.box = ConnectionBox::Message;
        }
        step.effects.text = event.text;
        return step;
    }

    case Kind::RingTurned: {
        ConnectionStep step = Stay(state);
        if (!IsRingShown(state)) return step;
        // The look changes only once a full ring has been drawn and the
        // workers agree.
        if (state.phase == Phase::Connecting && state.answered) {
            step.next.phase = Phase::Connected;
            step.next.answered = false;
            step.effects.look = StartLook::Connected;
        } else if (state.phase == Phase::Disconnecting && state.reported && state.teardown != Teardown::SwitchLine) {
            step.next.phase = Phase::Idle;
            step.next.teardown = Teardown::None;
            step.next.reported = false;
            step.effects.look = StartLook::Disconnected;
        } else {
            step.effects.look = StartLook::RingHeld;
        }
        return step;
    }

    case Kind::CoreEnded: {
        // A report about a program that is being taken care of already (a
        // stop, a newer program, nothing connected) changes nothing.
        if (!event.current) return Stay(state);
        if (state.phase != Phase::Connected && !(state.phase == Phase::Connecting && state.answered))
            return Stay(state);
        ConnectionStep step =
            BeginTeardown(state, Teardown::CoreExited, ConnectionWorker::CoreExited, StartLook::Stopping);
        step.effects.watcherEnded = true;
        return step;
    }

    case Kind::DisconnectReported: {
        if (state.phase != Phase::Disconnecting || state.reported) return Stay(state);
        ConnectionState next = state;
        switch (state.teardown) {
        case Teardown::Stop: {
            next.reported = true;
            ConnectionStep step{next, ConnectionEffects()};
            step.effects.look = StartLook::RingFinishing;
            return step;
        }
        case Teardown::CoreExited: {
            next.reported = true;
            ConnectionStep step{next, ConnectionEffects()};
            step.effects.look = StartLook::RingFinishing;
            if (!state.exitConfirmed) {
                step.effects.box = ConnectionBox::Message;
                step.effects.text = event.text;
            }
            return step;
        }
        case Teardown::SwitchLine: {
            if (WayOutWaits(state)) {
                // The reconnect would only be stopped again: the way out
                // runs from the disconnected window instead.
                next.phase = Phase::Idle;
                next.teardown = Teardown::None;
                next.pending &= ~kPendingSwitchLine;
                ConnectionStep step{next, ConnectionEffects()};
                step.effects.look = StartLook::Disconnected;
                return step;
            }
            // The checks of a connect are not repeated; the connect takes
            // the line chosen now.
            next.phase = Phase::Connecting;
            next.teardown = Teardown::None;
            next.pending &= ~kPendingSwitchLine;
            ConnectionStep step{next, ConnectionEffects()};
            step.effects.worker = ConnectionWorker::Connect;
            step.effects.look = StartLook::Restarting;
            return step;
        }
        case Teardown::Exit:
            return Close(next, ConnectionAction::Close);
        case Teardown::Update:
            return Close(next, ConnectionAction::UpdateAndClose);
        case Teardown::Logout:
            next.phase = Phase::Idle;
            next.teardown = Teardown::None;
            // An exit asked for or an update accepted meanwhile closes the
            // window instead of the login window.
            return ToLoginWindow(next);
        case Teardown::None:
            break;
        }
        return Stay(state);
    }

    case Kind::BackgroundDone: {
        ConnectionStep step = Stay(state);
        step.next.background = false;
        step.effects.enableStart = state.phase == Phase::Idle;
        return step;
    }

    case Kind::LineSwitched: {
        // A line switch under way ends on the line now chosen.
        if (state.phase == Phase::Disconnecting && state.teardown == Teardown::SwitchLine) return Stay(state);
        // The line is written already: a connect on its way has read the old
        // one, so the tunnel follows the new one once connected (or once the
        // stop has run, when it simply applies to the next connect).
        if (state.phase == Phase::Connecting || (!IsSettled(state) && IsTunnelUp(state)))
            return Wait(state, kPendingSwitchLine);
        // With the tunnel gone the new line simply applies to the next connect.
        if (state.phase != Phase::Connected) return Stay(state);
        // A logout or a leave may still not happen (its worker may not start):
        // the switch waits for it instead of leaving the tunnel on a line the
        // page no longer shows. The login window drops it with the account.
        if (IsLoggingOut(state) || IsLeaving(state)) return Wait(state, kPendingSwitchLine);
        ConnectionState next = state;
        next.pending &= ~kPendingSwitchLine;
        return BeginTeardown(next, Teardown::SwitchLine, ConnectionWorker::SwitchLine, StartLook::Stopping);
    }

    case Kind::LineKept: {
        ConnectionState next = state;
        next.pending &= ~kPendingSwitchLine;
        return Stay(next);
    }

    case Kind::ExitAsked:
        return OnExitAsked(state);

    case Kind::ExitConfirmed: {
        if (IsLeaving(state)) return Stay(state);
        // The tunnel may have ended or begun to go down while the box was
        // open; the confirmed exit then waits for that instead of being
        // dropped.
        ConnectionState next = state;
        next.exitConfirmed = true;
        return OnExitAsked(next);
    }

    case Kind::SwitchAccountAsked:
        return OnSwitchAccountAsked(state, event.guest);

    case Kind::LogoutConfirmed:
        // The answer took a while: another logout, an exit or a connection
        // being made or taken down may have come meanwhile. The sign-out the
        // user confirmed happens all the same, however the program ends
        // (a login window open means it has signed out already).
        if (IsLoggingOut(state) || IsLeaving(state)) {
            ConnectionState next = state;
            if (state.logout != LogoutStep::LoginWindow && !OwesSignOut(state)) next.signOutOwed = true;
            return Stay(next);
        }
        if (IsConnectUnanswered(state)) return AfterAbandon(ProceedWithLogout(WithoutConnect(state)));
        // Confirmed all the same: it runs once the connection has settled.
        if (!IsSettled(state)) {
            ConnectionState next = state;
            next.logout = LogoutStep::Waiting;
            return Stay(next);
        }
        return ProceedWithLogout(state);

    case Kind::ForcedLogout:
        return OnForcedLogout(state, event.text);

    case Kind::ForcedLogoutSeen:
        return OnForcedLogoutSeen(state);

    case Kind::LoginClosed: {
        if (state.logout != LogoutStep::LoginWindow) return Stay(state);
        ConnectionState next = state;
        next.logout = LogoutStep::None;
        next.signOutOwed = false;
        if (!event.signedIn) return OnExitAsked(next);
        ConnectionStep step = Stay(next);
        step.effects.action = ConnectionAction::ApplyUser;
        return step;
    }

    case Kind::UpdateAccepted:
        return OnUpdateAccepted(state);

    case Kind::WaitTick: {
        if (!WaitingMayRun(state, event)) return Stay(state);
        ConnectionEvent ask(Kind::WaitTick);
        const ConnectionState taken = TakeWaiting(state, event, ask);
        return StepConnection(taken, ask);
    }

    case Kind::SessionEnding: {
        const bool tunnel = state.phase != Phase::Idle;
        // The window closes as well: the process may outlive the session's
        // end (an application restart, a harness), and a window left open
        // would swallow every later event.
        // A confirmed logout signs out here too: only the local credentials
        // go, which fits the few seconds the system gives. No updater starts.
        ConnectionState ending = state;
        ending.pending &= ~kPendingUpdate;
        ConnectionStep step = Close(ending, tunnel ? ConnectionAction::EndTunnel : ConnectionAction::Close);
        step.next.pending = 0;
        step.next.logout = LogoutStep::None;
        return step;
    }
    }
    return Stay(state);
}

ConnectionStep StepConnectionRefused(const ConnectionState& state, const ConnectionEvent& event)
{
    if (event.kind == Kind::WaitTick && WaitingMayRun(state, event)) {
        // The ask that ran is not kept: it would be refused again at every poll.
        ConnectionEvent ask(Kind::WaitTick);
        const ConnectionState taken = TakeWaiting(state, event, ask);
        return StepConnectionRefused(taken, ask);
    }
    const ConnectionStep planned = StepConnection(state, event);
    switch (planned.effects.worker) {
    case ConnectionWorker::AfterFailure: {
        // The failure is still shown; the connection the service granted
        // stays open there.
        ConnectionStep step = planned;
        step.next.background = false;
        step.effects.worker = ConnectionWorker::None;
        return step;
    }
    case ConnectionWorker::Connect:
        if (state.phase == Phase::Disconnecting) {
            // The line switch's disconnection is done: no tunnel is left.
            ConnectionState next = planned.next;
            next.phase = Phase::Idle;
            ConnectionStep step = Box(next, ConnectionBox::NotStarted);
            step.effects.look = StartLook::Disconnected;
            return step;
        }
        break;
    case ConnectionWorker::CoreWatch:
    case ConnectionWorker::CoreExited: {
        // Nobody would watch the tunnel program, or take the tunnel down after
        // the program's end: it is taken down at once, as after a failed
        // connect, rather than shown connected over a program nobody minds.
        ConnectionState next = state;
        next.phase = Phase::Idle;
        next.answered = false;
        next.teardown = Teardown::None;
        next.reported = false;
        ConnectionStep step = Box(next, ConnectionBox::NotStarted);
        step.effects.look = StartLook::Disconnected;
        step.effects.forgetCore = true;
        step.effects.watcherEnded = planned.effects.watcherEnded;
        step.effects.endTunnel = true;
        return step;
    }
    default:
        break;
    }
    ConnectionStep step = Box(state, ConnectionBox::NotStarted);
    // The exit is asked again next time the user asks, and not before (a
    // second confirmation that waited goes with the first); a logout whose
    // rejection was seen is not under way any more; a waiting line switch is
    // not tried again.
    if (planned.effects.worker == ConnectionWorker::Exit) {
        step.next.exitConfirmed = false;
        step.next.pending &= ~kPendingExit;
    }
    // The update likewise: the user was told it did not start.
    if (planned.effects.worker == ConnectionWorker::Update) step.next.pending &= ~kPendingUpdate;
    if (planned.effects.worker == ConnectionWorker::SwitchLine) {
        // The tunnel stays on its line, and so does the page.
        step.next.pending &= ~kPendingSwitchLine;
        step.effects.restoreLine = true;
    }
    if (event.kind == Kind::ForcedLogoutSeen) step.next.logout = LogoutStep::None;
    return step;
}
