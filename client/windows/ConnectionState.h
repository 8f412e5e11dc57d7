// The main window's connection and session state as one value, and the one
// step every handler of the window goes through: the state and what has
// happened give the next state and what the window must do (start a worker,
// change the start button's look, show a box, close ...). Nothing here
// touches a window, a worker or the system, so the whole table can be
// tested alone.
#pragma once

#include <string>

// Where the tunnel stands.
enum class ConnectionPhase {
    // No tunnel and none under way (a failed connect's clean-up may still
    // run: ConnectionState::background).
    Idle,
    // The connect worker runs, or has reported a tunnel and the ring completes.
    Connecting,
    Connected,
    // A disconnection runs, or has reported back and the ring completes.
    Disconnecting,
    // The window is on its way out: nothing starts any more.
    Closing,
};

// The disconnection under way, by what asked for it; each variant of the
// disconnection worker reports back to its own handler.
enum class Teardown { None, Stop, SwitchLine, CoreExited, Exit, Logout, Update };

// A logout outside its disconnection.
enum class LogoutStep {
    None,
    // The box of a sign-in the service rejected is open.
    Told,
    // That box was closed, or a logout confirmed, while a connection was
    // being made or taken down.
    Waiting,
    // The login window is open.
    LoginWindow,
};

// Asks that wait until the connection has settled; several may wait, and
// the highest runs first, but a line switch runs last. A connect that has
// not answered yet is not waited for: a way out (an exit, a logout, a
// rejected sign-in, an update) stops it instead, after its question if it
// has one the user may decline.
enum PendingAsk : unsigned {
    kPendingSwitchAccount = 1u << 0,
    kPendingForceLogout = 1u << 1,
    // An update accepted while the tunnel was up: it ends the program with
    // the updater once the connection has settled (or when the window closes
    // or the logout ends first), not the login window.
    kPendingUpdate = 1u << 2,
    kPendingExit = 1u << 3,
    // A line confirmed while the tunnel was still coming up or going down.
    kPendingSwitchLine = 1u << 4,
};

struct ConnectionState {
    ConnectionPhase phase = ConnectionPhase::Idle;
    // Connecting: the connect worker has reported a tunnel.
    bool answered = false;
    Teardown teardown = Teardown::None;
    // Disconnecting: the disconnection worker has reported back.
    bool reported = false;
    // A failed connect's background disconnection has not reported back.
    bool background = false;
    LogoutStep logout = LogoutStep::None;
    // The user confirmed the exit: it is not asked again, and the tunnel's
    // own end is not reported to someone who is leaving.
    bool exitConfirmed = false;
    // PendingAsk bits.
    unsigned pending = 0;
    // The waiting forced logout's message.
    std::wstring forcedText;
    // A logout was confirmed (or a rejected sign-in's box seen) while the
    // program was already on its way out: it still signs out as it ends.
    bool signOutOwed = false;

    bool operator==(const ConnectionState& other) const;
};

// Neither a connection being made or taken down nor a failed connect's
// clean-up: what waits may run.
bool IsSettled(const ConnectionState& state);
// A logout runs: its box, its disconnection or its login window.
bool IsLoggingOut(const ConnectionState& state);
// The exit's or the update's disconnection runs, or the window closes.
bool IsLeaving(const ConnectionState& state);
// The tunnel counts as up: from the connect worker's report until a
// disconnection has reported back (the connected flag the workers keep).
bool IsTunnelUp(const ConnectionState& state);
// The start button shows the turning ring.
bool IsRingShown(const ConnectionState& state);
// Something waits for the connection to settle (the window polls for it).
bool IsWaiting(const ConnectionState& state);
// A logout confirmed (or a rejected sign-in's box seen) has not signed out
// yet: however the program ends, the account's credentials go first.
bool OwesSignOut(const ConnectionState& state);

enum class ConnectionEventKind {
    // The click on start_btn.
    StartClicked,
    // The membership checks of a connect have passed.
    LineChecked,
    // The connect worker's results.
    ConnectSucceeded,
    ConnectFailed,
    // The ring has completed a full turn.
    RingTurned,
    // The core watcher reports the tunnel program's end.
    CoreEnded,
    // A disconnection worker has reported back (its own handler).
    DisconnectReported,
    // A failed connect's background disconnection has reported back.
    BackgroundDone,
    // The line was changed on the line page: confirmed while connected, or
    // chosen while a connect was on its way.
    LineSwitched,
    // The line the tunnel uses was chosen again: a switch that waits is off.
    LineKept,
    ExitAsked,
    // The exit's question was answered with its first button.
    ExitConfirmed,
    // go_switch_user, or after the account was cancelled.
    SwitchAccountAsked,
    // The logout's question was answered with its first button.
    LogoutConfirmed,
    // The service rejected the sign-in.
    ForcedLogout,
    // The box saying so was closed.
    ForcedLogoutSeen,
    // The login window of a logout has closed.
    LoginClosed,
    // The update offered on demand was accepted.
    UpdateAccepted,
    // The window's poll while something waits.
    WaitTick,
    // WM_ENDSESSION: the user's session ends now.
    SessionEnding,
};

struct ConnectionEvent {
    explicit ConnectionEvent(ConnectionEventKind k) : kind(k) {}

    ConnectionEventKind kind;
    // ConnectFailed: the service rejected the sign-in (code 400).
    bool rejected = false;
    // ConnectFailed: the service had granted a connection, which must be
    // closed.
    bool connectionOpen = false;
    // CoreEnded: the report is about the program watched now.
    bool current = false;
    // SwitchAccountAsked and WaitTick: the signed-in user is a guest.
    bool guest = false;
    // LoginClosed: the user signed in.
    bool signedIn = false;
    // WaitTick: the window takes input (no box or dialog of it is open).
    bool input = false;
    // The message of ConnectFailed, ForcedLogout and the report of the
    // tunnel's own end (DisconnectReported).
    std::wstring text;
    // The window's own data for its effects: the handle code of
    // ConnectSucceeded and CoreEnded, the previous line of LineSwitched.
    int code = 0;
};

enum class ConnectionWorker {
    None,
    Connect,
    Stop,
    SwitchLine,
    CoreExited,
    Exit,
    Logout,
    Update,
    AfterFailure,
    // The watcher of the reported tunnel program.
    CoreWatch,
};

// The start button's look (and the labels with it).
enum class StartLook {
    Unchanged,
    Disconnected,
    Starting,
    Connected,
    Stopping,
    // The worker has answered: the ring completes quickly.
    RingFinishing,
    // A full ring is drawn and the workers have not agreed yet: it stays.
    RingHeld,
    // The disconnected look, then the starting look.
    Restarting,
};

enum class ConnectionBox {
    None,
    // "退出程序将停止加速，确定退出吗？": ExitConfirmed on the first button.
    AskExit,
    // "退出登录将停止加速，确定退出吗？": LogoutConfirmed on the first button.
    AskLogout,
    // "退出匿名账户之后，需要重新授权一键登录": LogoutConfirmed likewise.
    AskGuestLogout,
    // The rejected sign-in's message: ForcedLogoutSeen when closed.
    ForcedLogout,
    // A message (the effects' text) to be acknowledged.
    Message,
    // A worker could not be started.
    NotStarted,
};

enum class ConnectionAction {
    None,
    // The membership checks of a connect (their boxes); LineChecked when
    // they pass.
    CheckLine,
    // Hide, remove the tray icon, close the window.
    Close,
    // Start the updater, then close.
    UpdateAndClose,
    // Start the updater; the client stays.
    LaunchUpdater,
    // Sign out and run the login window; LoginClosed after it.
    ReturnToLogin,
    ApplyUser,
    // ForceLogout with the effects' text, queued behind what is queued.
    PostForcedLogout,
    // End the tunnel now, on this thread and bounded, then close: the
    // session ends.
    EndTunnel,
};

struct ConnectionEffects {
    // Started first; when it cannot start, StepConnectionRefused applies
    // instead of this step.
    ConnectionWorker worker = ConnectionWorker::None;
    StartLook look = StartLook::Unchanged;
    // ConnectSucceeded: the watcher waits on the reported program (else its
    // handle is closed).
    bool watchCore = false;
    // Reports about the program watched so far are stale from now on.
    bool forgetCore = false;
    // The watcher has ended: its thread id goes.
    bool watcherEnded = false;
    // Direct access restored at once.
    bool clearProxy = false;
    // The connect worker that has not answered is stopped before endTunnel
    // runs: the user is leaving (or signing out) and must not wait for it.
    // Whatever it set up goes with endTunnel; a result it posted before its
    // stop is dropped, and the connection the service grants it is closed.
    bool abandonConnect = false;
    // Nobody watches the tunnel program or takes the tunnel down any more:
    // the program, the proxy and the connected flag go now, on this thread
    // and bounded, and the service's connection is closed in the background.
    bool endTunnel = false;
    // The account's credentials go before the action, as a logout removes
    // them: a confirmed logout is not undone by the way the program ends.
    bool signOut = false;
    // The line switch did not run: the line the tunnel uses goes back on
    // the page and into the settings.
    bool restoreLine = false;
    bool enableStart = false;
    ConnectionAction action = ConnectionAction::None;
    ConnectionBox box = ConnectionBox::None;
    // Of the box, or of the posted forced logout.
    std::wstring text;
};

struct ConnectionStep {
    ConnectionState next;
    ConnectionEffects effects;
};

ConnectionStep StepConnection(const ConnectionState& state, const ConnectionEvent& event);

// What happens instead when the worker of StepConnection(state, event)
// could not be started: the state stays as it was (or falls back to where
// the tunnel really is) and the user is told. Never starts a worker.
ConnectionStep StepConnectionRefused(const ConnectionState& state, const ConnectionEvent& event);
