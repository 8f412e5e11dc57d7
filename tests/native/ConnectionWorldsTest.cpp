// Every world the main window can reach, walked breadth first from the start
// through the connection state's one step. A world is the state with what
// lies around it in the window: the workers started and not yet answered,
// the window's connect (its worker, the connection the service granted it
// and whether its close was taken, its result queued) and what is left of a
// connect given up, the boxes open (the modal loops running, one inside the other) and whether
// the main window takes input, the tunnel program, the system proxy, the
// connected flag, the stored credentials and the sign-in they belong to, the
// line shown, saved and in use, the start button's look and whether it is
// enabled, the tray icon, the password or e-mail dialog and its request, and
// what the user asked for and has not had its answer to. Each source raises
// its events where it can, any worker may fail to start, and what the user
// must never see, and what must never become of a connection the service
// grants, is checked in every world. A failure prints the shortest
// event sequence from the start that leads to it.
//
// The sources that raise an event reaching the step or open a box of the
// main window, and where the walk has them:
//  - The main window's controls (while it takes input: no box open, the
//    tray's menu ended): start_btn, a line card (ChooseLine), go_switch_user,
//    go_unregist_user (CancelConfirm), check_version (kCheck, of the sign-in
//    now), go_set_pwd and go_set_email (Box::Dialog). del_device_btn needs
//    no model of its own: its question is compared across its box as
//    the cancellation's is, its worker's results come through the sign-in's
//    channel (SignInResults) as the cancellation's do, and its boxes are
//    one-button boxes about the account (Box::AccountNote, as the
//    cancellation's failure); its rejection is "a worker's sign-in rejected".
//    close_btn, SC_CLOSE and min_btn only hide the window; the links open a
//    browser.
//  - The workers' posted results, each to its handler: the connect (up,
//    failed, failed with a connection open, rejected; the service's grant
//    before the last two comes between), the six disconnections (Stop ...
//    Update), the failed connect's closing, the core watcher, the line and
//    device lists
//    of a sign-in (kLists: the line chosen again, the box of a list not
//    started (ShowNotStartedLater), a rejection), the cancellation (kCancel),
//    the version check (kCheck: the update offered, the newest version or a
//    failure, a rejection (404/405, "检查更新失败：登录已失效，请重新登录"),
//    each through the sign-in's channel like the cancellation's, kCheckTie),
//    and the dialog's request (kDialogRequest: success, failure, rejection),
//    which goes to the dialog.
//  - A connect given up (World::letGo, World::lateResults): the results it
//    posted before its stop, dropped by their serial wherever they come
//    (kept and run only without kResultsOfTheirConnect); its stopped worker,
//    whose request runs to its reply, so that a grant may still come, and
//    which closes its grant as it ends, or undoes its program and proxy
//    first when it held the tunnel turn (World::turnHeld); and the window's
//    close of a grant known when it let the connect go (StartAttemptClose),
//    which may not start. The worker's end and the window's close post
//    nothing and the window sees nothing of them: the walk runs them at once,
//    in every order (LetGoRunsOut); the undo comes as an event of its own.
//  - What handlers post to the window itself: ForceLogout (forcedPosted, with
//    the sign-in it is about), ShowNotStartedLater (above) and SetupMainPage,
//    which fills the page and changes nothing the walk looks at.
//  - The boxes: the step's questions and messages, the line questions, the
//    version check's update offer, the cancellation's, the membership
//    prompt, the version check's word and the dialog's success
//    (AccountNote), the updater's error box (a Message over the open window,
//    or World::closing on the way out), the login window (Box::Login) of a
//    logout; the dialog (Box::Dialog: the password and the e-mail dialog are
//    one CAccountDialog, the same events for the walk).
//  - The login window of the start (automatic sign-in or not) comes before
//    the walk's first world, the first sign-in with its lists on their way.
//    The login window's own worker (a forgotten password) posts only to it.
//  - The tray (World::tray): its menu while the icon is shown, a modal loop
//    of its own (TrackPopupMenu, Box::TrayMenu). It leaves the main window
//    enabled but takes the input while on top (a click elsewhere only ends
//    it); the posted results and the timers run inside it, and the boxes
//    they open are above it, so its choice comes once they have returned.
//    Opened over the open window it is walked open across events, with one
//    box at most over it, or two when the second is one a sign-out comes
//    from (kMaxBoxesWithMenu: the exit's question or a message, then the
//    rejected sign-in's box); opened over a box, as chosen at once. Its
//    choices: 退出程序; 显示主窗口 and the routing mode change nothing the walk
//    looks at (they show the window, whose input the walk takes whenever it
//    is enabled, and choose the routing mode, which nothing here reads). The
//    sign-out ends it, and its login window runs once the menu's loop has
//    returned (World::loginDue), none for a window that has decided to close
//    meanwhile (kLoginAfterMenuChecksClosing); a choice from the menu of an
//    ended sign-in does nothing (kTrayMenuTie).
//  - The shell: "TaskbarCreated" adds the icon back only while it is shown
//    (kTray: TrayReadd::AfterRemove walks the icon that came back after it
//    was removed); nothing else of the shell reaches the window.
//  - The session: WM_ENDSESSION ("session ends"); WM_QUERYENDSESSION changes
//    nothing.
//  - A second start of the program (RaiseRunningClient) shows the main
//    window: nothing the walk looks at, except on the way out
//    (World::closing), where the window stays hidden (kClosingGone).
//  - The timers: the ring (RingTurned) and the poll (WaitTick); the connect
//    clock, the copy button's and the tips' timers change nothing the walk
//    looks at.
//  - The tunnel program ending by itself (the watcher's report follows).
//
// What the walk assumes of the window, and where the window does so:
//  1. A box (a message box, the login window, a dialog) runs a modal loop of
//     its own, CWindowWnd::RunModalLoop (ui/core/WindowWnd.cpp): it disables
//     its owner only if the owner was enabled, and enables it again only if
//     it was enabled when the box opened. So the main window takes input only
//     with none of its boxes open, and the poll's input flag (IsWindowEnabled
//     in CMainWnd::OnConnectionWaitTimer) follows that. Shown by the scenario
//     StackedBoxesTest.TheWindowTakesNoRealClickUntilItsLastBoxHasClosed. Set
//     kLoop to ModalLoop::EnablesOwner to walk the loop that enabled the owner
//     whenever a box closed, with the main window taking input under a box
//     (one dialog at a time still).
//  2. Boxes nest: a box opened by a handler runs inside the loop of the box
//     that was open, so it opens on top, and the code after a box (its answer
//     as an event, Dispatch) runs when its loop returns. A lower box's button
//     may be clicked first, but its loop sees that only once the boxes above
//     it have returned: the same as answering it as soon as it is on top,
//     which the walk does, except across the window's decision to close
//     (assumption 11). The answer of the box on top is one event: its loop
//     takes the box's WM_CLOSE before anything queued earlier
//     (CWindowWnd::RunModalLoop), so no result runs between the click and
//     the code after the box. Shown by
//     ClientFaultTest.TheTunnelProgramEndingWhileTheClientClosesStillEndsTheClientOnce
//     (the tunnel program's end queued with the exit's confirmation).
//     A box whose window is gone (the dialog closed by
//     its button or its request, a box closed by the sign-out) returns as
//     soon as it is on top, before any other message, with its result. Which
//     boxes open over which follows from the sources above: a box from the
//     main window's own controls only where it takes input; over any box the
//     workers' results, the poll's and the tray's. The dialog is a window of
//     its own (the boxes over it are the main window's): its buttons work
//     wherever it is among the boxes. Shown by
//     ConnectionWaitTest.ALineQuestionGoesWithItsSignIn (the login window
//     over the loop of a line question the sign-out closed).
//  3. A message posted by a handler is retrieved before input (GetMessage's
//     order): a forced logout posted by PostForcedLogout is handled
//     before the user's next click, on the window, a box, a dialog or the
//     tray. Shown by ConnectionWaitTest.AForcedLogoutPostedBeforeAClickIsHandledFirst.
//  4. The tray icon's menu works under any box (its messages are not input
//     of the disabled main window); the icon is shown from a sign-in
//     (ApplyUserInfo) until ReturnToLogin or a close removes it, which the
//     walk checks. Shown by
//     ClientTrayTest.ExitFromTheTrayWhileABoxIsOpen and
//     ClientTrayTest.TheShellRestartingWhileSignedOutBringsNoIconBack.
//  5. Timers (the ring, the poll) and the workers' posted results are handled
//     by whichever loop runs, under any box; on the way out (the updater's
//     error box) results are dropped and the timers step to nothing. Shown
//     by ClientLifecycleTest.AnUpdaterThatCannotStartIsReportedByAClosedWindowThatThenEnds.
//  6. CMainWnd::Dispatch starts the step's worker first and applies
//     StepConnectionRefused when it cannot start; then the state moves on, and
//     ApplyConnectionEffects runs the effects in its order (the watcher's
//     handle, forgetting the program watched, the connect given up, the
//     tunnel ended at once, the proxy, the line in use shown again, the
//     sign-out, the look, the start button), an action and then a box last.
//     Each connect is an attempt with a serial (ConnectAttempt, made in
//     CMainWnd::StartConnectionWorker). CMainWnd::GiveUpConnect stops its
//     worker without waiting for it, awaits no serial any more and gives the
//     attempt up, and CMainWndPort::RunConnectResult runs a result only for
//     the serial awaited: what a given-up connect posted before its stop is
//     dropped wherever the queue has it, before or after a later connect's
//     (kResultsOfTheirConnect; kStaleOrder). Its request runs to its reply
//     (OnWorkerStop::FinishTry: that try, no other host): a grant that comes
//     after the give-up is closed by the stopped worker as it ends (ConnectWorker,
//     kStoppedRunClosesItsGrant), and one known when CMainWnd::EndTunnelAtOnce
//     lets the attempt go is closed by the window too (StartAttemptClose).
//     The two race, as the disconnections (PostAfterDisconnect) and a failed
//     connect's closing (DisconnectWorkerAfterFailure) do with what each was
//     handed, and ConnectAttempt::TakeClose lets one of them send the close
//     (kCloseTakenOnce). The tunnel program and the proxy are taken in turn
//     (TunnelTurn in ConnectWorker.cpp): a stopped run that holds the turn
//     undoes its own program and proxy before the next run starts its own
//     (kTunnelTurn). No connect waits for a close but for at most
//     kPreviousCloseWaitMs, which the walk's orders cover (kOwedCloseCount
//     walks the process-wide count that made it wait). Shown by
//     ConnectionGrantTest.AConnectionGrantedAfterAWayOutIsClosedThere,
//     ConnectionGrantTest.AConnectionKnownAtASignOutIsClosedWithTheSignInItWasGrantedTo,
//     ConnectionGrantTest.AFailureQueuedBehindAWayOutOwesItsCloseOnce,
//     ConnectionStopTest.AStoppedConnectThatEndsLateLeavesTheNextConnectionAlone
//     and ConnectionLeaveTest.AWayOutDuringThePortWaitStopsTheConnectAtOnce.
//  7. The login window's sign-in and its close are one event: between them
//     only posted results can come, and none whose box or effect depends on
//     the sign-in opens over the login window (the account's own results, the
//     version check's among them, are dropped once it signed out, a forced
//     logout changes nothing there), which the walk checks.
//  8. Signed out, the main window takes no input. ClearAccountRows empties
//     only the line cards and the device rows: the account page's buttons
//     (go_switch_user, go_unregist_user, check_version, go_set_pwd,
//     go_set_email) stay. What holds it is assumption 1: the login window is
//     a box (RunLoginWindow runs CWindowWnd::RunModalLoop), so the main window
//     is disabled until it closes, and the walk takes the window's controls
//     only while it is enabled; and the window is signed out only under the
//     login window, while that waits for the tray menu's loop (under a box
//     over the menu, which keeps the window disabled), or on its way out
//     (closed without a sign-in, the login window closes the window at once:
//     the logout settled the connection before it opened), which the walk
//     checks in every world. Shown by
//     StackedBoxesTest.TheWindowTakesNoRealClickUntilItsLastBoxHasClosed.
//  9. The account's results and windows belong to their sign-in (kAccountTies):
//     what an action sends is of the sign-in when the user acted (the
//     dialog's, when it opened), and a result or a forced logout of a sign-in
//     that has ended is dropped; ReturnToLogin closes the dialog and the boxes
//     about the account (their code after them runs with 0 and compares its
//     sign-in). With kAccountTies false the walk finds the dialog's rejection
//     signing out the next sign-in; with kCheckTie false, the version check's
//     rejection signing out the next sign-in and its boxes opening over the
//     login window and for the next sign-in; with kTrayMenuTie false, the
//     menu open beside the login window. Shown by
//     ClientAccountTest.APasswordChangeAnsweredAfterTheNextSignInChangesNothingForIt,
//     ClientAccountTest.WhatIsOpenForASignInGoesWhenAnotherRequestEndsIt,
//     ClientAccountTest.AVersionCheckAnsweredAfterItsSignInEndedChangesNothing,
//     ClientTrayTest.TheMenuOfASignInEndsWithItsSignOut
//     and ConnectionWaitTest.ALogoutQuestionGoesWithItsSignIn.
// 10. Closing for an update whose updater cannot start, the window hides,
//     its icon goes, and its boxes, dialog and tray menu go with it: only
//     the updater's error box is left, and a second start leaves the window
//     hidden (kClosingGone; false walks the window shown again, and its boxes
//     left usable). Shown by
//     ClientLifecycleTest.AnUpdaterThatCannotStartIsReportedByAClosedWindowThatThenEnds
//     and ClientLifecycleTest.WhatTheWindowOwnsGoesWithItWhenItClosesForAnUpdate.
// 11. The window decides to close (an exit, the session's end, an update)
//     inside loops that return only afterwards: the tray's menu under a box,
//     a dialog its request closed under a box, a box whose answer was
//     clicked just before the close (its close queued ahead of the one the
//     window's close posts). The code after each then runs for a closing
//     window, and starts nothing: the login window a sign-out inside the
//     menu's loop left due is not run (CMainWnd::SignInAtLoginWindow,
//     kLoginAfterMenuChecksClosing), no success box follows the dialog and
//     no cancellation its question (CMainWnd::StillActsFor,
//     kAnswersCheckClosing), which the walk checks where the window decides
//     to close; the step's own boxes answer through Dispatch, which a
//     closing state ignores. The window leaves as soon as an exit or an
//     update is confirmed while connected (IsLeaving: its disconnection
//     runs, and the window closes when it reports): an answer given then,
//     beneath the exit's question or later, starts no cancellation and
//     opens no dialog's success box either (StillActsFor again), which the
//     walk checks where the answer comes. A line confirmed so is still
//     taken: ChooseLine compares only the sign-in, so the line is saved for
//     the next start, and the leaving state keeps the tunnel off it. Shown
//     by ConnectionWaitTest.ALoginWindowLeftDueByTheTrayMenuIsNotRunForAClosingWindow,
//     LeavingAnswersTest.TheCancellationAnsweredAsTheWindowClosesStartsNothing
//     and LeavingAnswersTest.AnAnswerBeneathAConfirmedExitStartsNothingAndAChosenLineIsKept
//     (the boxes of a closing window answering as closed:
//     ClientLifecycleTest.WhatTheWindowOwnsGoesWithItWhenItClosesForAnUpdate).
// 12. CMainWnd::Connect runs the membership checks at once: no modal loop
//     runs before it dispatches LineChecked, and each of its boxes ends it
//     without one. So LineChecked follows StartClicked's CheckLine in the
//     same handler and the same state (Window::Rest, CheckLine), and
//     StartClicked's own guards stand before LineChecked's in every world:
//     a connect started under a way out that waits shows here only once the
//     click's guard lets it through too (ConnectionStateTest's table holds
//     each guard alone). Shown by
//     LinesDevicesTest.MembershipPromptsOpenThePayPageWithTheToken.
// 13. The update offer's 立即更新 (CMainWnd::OnUpdateCheckOk) is UpdateAccepted
//     at once, and the user was connected when accepting it when the
//     connected flag was up and no connect was on its way (World::updateEnds:
//     connected, or a disconnection that has not reported). The updater
//     starts as the step's action runs (LaunchUpdater, UpdateAndClose in
//     CMainWnd::RunConnectionAction), and from then on a connect still on
//     its way could start the tunnel program the updater replaces. Shown by
//     ConnectionLeaveTest.AnUpdateAcceptedDuringALineSwitchsDisconnectionEndsTheClient
//     and ConnectionLeaveTest.AWayOutDuringThePortWaitStopsTheConnectAtOnce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "client/windows/ConnectionState.h"

namespace {

typedef ConnectionEventKind K;

enum class ModalLoop {
    // The owner is disabled and enabled again only as the box found it.
    KeepsOwnerState,
    // The owner is enabled whenever a box closes, whatever is still open.
    EnablesOwner,
};
const ModalLoop kLoop = ModalLoop::KeepsOwnerState;

// The account's own results and windows belong to a sign-in: each result (the
// dialogs' too) and each forced logout carries the sign-in it is about and is
// dropped once that has ended, and the sign-out closes the password and
// e-mail dialogs and every box about the account. false walks the window
// without that: the dialogs stay open beside the login window, their
// results reach whichever sign-in there is, and so does a forced logout.
const bool kAccountTies = true;

// The version check on demand belongs to the sign-in it was started for, as
// the account's other workers do: its results are dropped once that sign-in
// has ended, its rejection signs out that sign-in only, and its boxes go with
// a sign-out. false walks it as it was, neutral to the sign-in: its results
// and boxes reach whoever is signed in (or the login window), and its
// rejection signs out whoever that is.
const bool kCheckTie = true;

// The tray's menu belongs to the sign-in it was opened in: the sign-out ends
// it, and a choice from the menu of an ended sign-in does nothing. false
// walks the menu that stays open beside the login window.
const bool kTrayMenuTie = true;

// The window on its way out is gone for the user: a second start of the
// program leaves it hidden, and its boxes, dialog and tray menu go with it
// when it decides to close. false walks the window that a second start
// shows again, with its boxes left usable under the updater's error box.
const bool kClosingGone = true;

// A sign-out inside the tray menu's loop ends the menu, and its login window
// runs once that loop has returned (ShowTrayMenu), unless the window has
// decided to close meanwhile (under a box over the menu). false walks the
// login window run for a window that is closing.
const bool kLoginAfterMenuChecksClosing = true;

// The code after a box's loop opens and starts nothing for a window that
// is leaving: one that decided to close while the loop ran, or whose exit
// or update was confirmed while connected and whose disconnection runs. No
// success box after the dialog, no cancellation after its question,
// whatever they answered as it left. false walks that code as if the window
// stayed.
const bool kAnswersCheckClosing = true;

enum class TrayReadd {
    // "TaskbarCreated" adds the icon back only while it is shown.
    OnlyWhileShown,
    // Once added, the icon comes back at every "TaskbarCreated", removed or not.
    AfterRemove,
};
const TrayReadd kTray = TrayReadd::OnlyWhileShown;

// A connect's results carry its serial, and the window runs only those of the
// connect it waits for (RunConnectResult): a result of a connect given up is
// dropped whenever it is handled. false walks every result run by its
// handler, whichever connect it is of (a failure reading what it owes from
// the window's attempt of the moment).
const bool kResultsOfTheirConnect = true;

// The close of a granted connection is taken once (ConnectAttempt::TakeClose):
// of the holders that race for it (a given-up connect's stopped worker, the
// window's close, a disconnection, a failed connect's closing), one sends
// it. false walks every holder sending it.
const bool kCloseTakenOnce = true;

// A stopped connect worker closes, as it ends, the connection granted to
// its connect unless that close was taken (ConnectWorker). false walks the
// worker that leaves a grant that came after its connect was given up.
const bool kStoppedRunClosesItsGrant = true;

// The process-wide count of closes owed, as it was: a failure posted with its
// connection open counted one, so did a tunnel taken down at once while its
// connection was known, the closing each started settled one (and a failed
// connect's closing that could not start, its own), and a connect waited
// before its request while any was owed. true walks that count (a count
// nothing settles holding up the next connect).
const bool kOwedCloseCount = false;

// The tunnel turn (ConnectWorker.cpp): a run starts its program and sets its
// proxy only while it holds the turn, which a stopped run keeps until it has
// undone its own. false walks the runs without it.
const bool kTunnelTurn = true;

// When a result of a connect given up is handled (kResultsOfTheirConnect
// false: dropped, it changes nothing wherever it comes).
enum class StaleOrder {
    // At any later point, after a later connect has started among others:
    // the walk leans on the serial alone, not on the queue's order.
    AnyTime,
    // As Windows' queue has it: before any later input (assumption 3).
    QueueOrder,
};
const StaleOrder kStaleOrder = StaleOrder::AnyTime;

// Short enough to be kept inside the string: the walk copies it millions of times.
const wchar_t kText[] = L"已失效";
// Boxes open at once; a world that would open one more is not walked. Only
// the tray's exit question stacks without end (a bound of 4 finds no
// connection state and no failure that 3 does not).
const int kMaxBoxes = 3;
// With the dialog open: it and one box over it (3 finds no connection state
// and no failure that 2 does not, in 24 million worlds instead of 16).
const int kMaxBoxesWithDialog = 2;
// With the tray's menu open: it and one box over it, or two when the second
// is one a sign-out comes from (the rejected sign-in's box, the logout's
// questions), so that the sign-out runs under a box that stays over the menu
// and its login window waits for the menu's loop beneath (a second box of
// any kind over the menu finds no connection state and no failure more, in
// 25.8 million worlds instead of 23.9).
const int kMaxBoxesWithMenu = 2;
const int kMaxBoxesWithMenuSigningOut = 3;
static_assert(kMaxBoxesWithMenuSigningOut <= kMaxBoxes, "a world keeps kMaxBoxes boxes");
// Worlds (about 14 million now) and edges between different worlds (about
// 59 million) the walk may reach, twice what it walks or more: one that outgrows
// them (a change that lets an ask wait for ever, say) fails at once with what
// it has found, within 2.5 GB even when it reaches both, instead of taking
// the machine.
const size_t kMaxWorlds = 48000000;
const size_t kMaxEdges = 214000000;

// Workers started and not yet answered. The connect worker and the closes of
// the service's connections are the attempts' (below).
enum Worker : unsigned {
    kStop = 1u << 0,
    kSwitchLine = 1u << 1,
    kCoreExited = 1u << 2,
    kExit = 1u << 3,
    kLogout = 1u << 4,
    kUpdate = 1u << 5,
    // A failed connect's close of its connection (DisconnectWorkerAfterFailure).
    kAfterFailure = 1u << 6,
    kCoreWatch = 1u << 7,
    kCancel = 1u << 8,
    // The version check on demand.
    kCheck = 1u << 9,
    // The line and device lists of a sign-in.
    kLists = 1u << 10,
    // The password or e-mail dialog's request.
    kDialogRequest = 1u << 11,
};
const int kWorkerBits = 12;
const unsigned kTeardowns = kStop | kSwitchLine | kCoreExited | kExit | kLogout | kUpdate;
// What takes down a tunnel or closes its connection, besides the connect.
const unsigned kConnectionWork = kTeardowns | kAfterFailure;

// --- Connects, as ConnectAttempt has them ----------------------------------

// Where a connect worker is.
enum class Run : uint8_t {
    // Not started, or it has posted its result (its thread's end: below).
    None,
    // Its request may be at the service: a grant may come, or a failure.
    Asking,
    // The service named the connection it granted (ConnectAttempt::Grant):
    // the run goes on to its turn, its program and its probes. A stopped run
    // here takes the close as it ends.
    Granted,
};

// A connection the service granted a connect, as the service holds it.
enum class Grant : uint8_t {
    None,
    Open,
    Closed,
    // Open, and the one close that was to take it could not start (no
    // thread): StepConnectionRefused keeps a failed connect's connection
    // open, and EndTunnelAtOnce goes on without its closer.
    Stranded,
};

// A connect's result posted to the window and not handled yet. One of a
// connect given up keeps the first four: a failure's connection is read
// from the window's attempt when it is handled (OnConnectFailed).
enum class Result : uint8_t { None, Success, Failure, Rejected, FailureOpen };

// The window's attempt (CMainWnd::attempt_): the connect it started last,
// until the next one or a tunnel taken down at once lets it go.
struct Attempt {
    Run run = Run::None;
    Grant grant = Grant::None;
    Result posted = Result::None;
};

// An attempt the window has just let go of (EndTunnelAtOnce): its stopped
// worker and the close the window started (StartAttemptClose) race for its
// connection's close. They post nothing and the window sees nothing of them,
// so the walk runs them, in every order, before anything else.
struct LetGo {
    Run run = Run::None;
    Grant grant = Grant::None;
    bool closer = false;
};

// Results of connects given up that the walk keeps queued (only without
// kResultsOfTheirConnect: dropped, they change nothing wherever they come);
// a world that would queue one more is not walked.
const int kMaxLateResults = 2;
// The count of owed closes (kOwedCloseCount) a world keeps.
const unsigned kMaxOwed = 3;

enum class Box : uint8_t {
    None,
    AskExit,
    AskLogout,
    AskGuestLogout,
    ForcedLogout,
    // A box that is only acknowledged: a message, a failure, a worker that
    // could not start.
    Message,
    LineQuestion0,
    LineQuestion1,
    UpdateOffer,
    CancelConfirm,
    CancelDone,
    Login,
    // The password or the e-mail dialog (one CAccountDialog: the same events).
    Dialog,
    // A box about the account that is only acknowledged: the membership
    // prompt, the cancellation's failure, a dialog's success, and the version
    // check's word (the newest version, a failure).
    AccountNote,
    // The tray's menu: a modal loop of its own (TrackPopupMenu) that leaves
    // the main window as it was; posted results and timers run inside it.
    TrayMenu,
    // The version check's word as a box of nobody's sign-in (!kCheckTie).
    CheckNote,
};

struct OpenBox {
    Box kind = Box::None;
    // Opened for the account signed in now.
    bool sameSignIn = false;
    // The main window was enabled when it opened.
    bool ownerEnabled = false;
    // Its window is gone; its loop returns once it is on top again.
    bool closed = false;
    // A connect was given up as it opened.
    bool gaveUp = false;
};

struct World {
    ConnectionState st;
    // The start has just signed in: its lists are on their way.
    unsigned workers = kLists;
    Attempt attempt;
    LetGo letGo;
    // A stopped run holds the tunnel turn: it will undo its own program and
    // proxy, then let the turn go.
    bool turnHeld = false;
    Result lateResults[kMaxLateResults];
    // kOwedCloseCount: the closes counted as owed.
    unsigned owedCloses = 0;
    bool listsSame = true;
    // ForceLogout posted (a connect the service rejected), and for whom.
    bool forcedPosted = false;
    bool forcedSame = false;
    // It names no sign-in: it signs out whoever is signed in when handled
    // (the version check's rejection without kCheckTie).
    bool forcedAnyone = false;
    OpenBox boxes[kMaxBoxes];
    int depth = 0;
    // The main window takes input (IsWindowEnabled).
    bool enabled = true;
    bool program = false;
    bool proxy = false;
    bool flag = false;
    // The window watches the running program (its handle is current).
    bool watchCurrent = false;
    bool signedIn = true;
    // Credentials of an account (not a guest) are stored.
    bool account = true;
    // Something asked, for this sign-in, for what may end it.
    bool asked = false;
    // A logout was confirmed, or a rejected sign-in's box seen, for this
    // sign-in: it must sign out.
    bool owed = false;
    // The line on the home page, the one in the settings, the one the tunnel
    // was started on.
    int lineShown = 0;
    int lineSaved = 0;
    int lineInUse = 0;
    // The start button's look as drawn (the ring's steps change nothing of it).
    StartLook look = StartLook::Disconnected;
    bool startEnabled = true;
    bool cancelSame = false;
    // The version check running is of the sign-in now.
    bool checkSame = false;
    // What the user asked for and has not had its answer to yet: its
    // question, its effect, or the word that it could not start.
    bool exitAsk = false;
    bool exitConfirmed = false;
    bool switchAsk = false;
    bool updateAsk = false;
    bool forcedAsk = false;
    // The update was accepted while the tunnel was up (the connected flag,
    // and no connect on its way): the program must end with the updater, as
    // from connected, neither staying open beside it nor running the login
    // window first.
    bool updateEnds = false;
    // The dialog's request is of the sign-in now.
    bool requestSame = false;
    // The dialog was closed by its request's success (its loop returns 1):
    // 1 for the sign-in now, 2 for an earlier one.
    int dialogDone = 0;
    // The tray icon is shown.
    bool tray = true;
    // A sign-out inside the tray menu's loop ended the menu: its login window
    // runs once the menu's loop has returned.
    bool loginDue = false;
    // The updater could not start on the way out: the window is hidden and
    // its error box open; it closes once that is answered.
    bool closing = false;
    // A second start showed the window again while it closes.
    bool raised = false;
    // The window has closed (or the session ended): nothing follows.
    bool closed = false;
    // Set by a transition that did something a user must never see.
    const char* fault = nullptr;
};

// --- A world as two words, so millions fit ---------------------------------

struct Packed {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Packed& o) const { return a == o.a && b == o.b; }
};

class Bits {
public:
    explicit Bits(Packed p = Packed()) : p_(p) {}
    void Put(unsigned value, int width)
    {
        const uint64_t v = value & ((1ull << width) - 1);
        if (at_ < 64) {
            p_.a |= v << at_;
            if (at_ + width > 64) p_.b |= v >> (64 - at_);
        } else {
            p_.b |= v << (at_ - 64);
        }
        at_ += width;
    }
    unsigned Get(int width)
    {
        uint64_t v;
        if (at_ < 64) {
            v = p_.a >> at_;
            if (at_ + width > 64) v |= p_.b << (64 - at_);
        } else {
            v = p_.b >> (at_ - 64);
        }
        at_ += width;
        return static_cast<unsigned>(v & ((1ull << width) - 1));
    }
    Packed packed() const { return p_; }
    int used() const { return at_; }

private:
    Packed p_;
    int at_ = 0;
};

// The connection state's own fields come first, so the state alone is the
// first word's low bits.
const int kStateBits = 19;

template <typename F>
void Fields(World& w, F&& field)
{
    unsigned v;
    auto num = [&](auto& x, int width) {
        v = static_cast<unsigned>(x);
        field(v, width);
        x = static_cast<typename std::remove_reference<decltype(x)>::type>(v);
    };
    auto flag = [&](bool& x) {
        v = x;
        field(v, 1);
        x = v != 0;
    };
    num(w.st.phase, 3);
    flag(w.st.answered);
    num(w.st.teardown, 3);
    flag(w.st.reported);
    flag(w.st.background);
    num(w.st.logout, 2);
    flag(w.st.exitConfirmed);
    num(w.st.pending, 5);
    bool text = !w.st.forcedText.empty();
    flag(text);
    w.st.forcedText = text ? kText : L"";
    flag(w.st.signOutOwed);
    num(w.workers, kWorkerBits);
    num(w.attempt.run, 2);
    num(w.attempt.grant, 2);
    num(w.attempt.posted, 3);
    flag(w.turnHeld);
    for (Result& r : w.lateResults) num(r, 2);
    num(w.owedCloses, 2);
    flag(w.listsSame);
    flag(w.forcedPosted);
    flag(w.forcedSame);
    flag(w.forcedAnyone);
    num(w.depth, 3);
    for (OpenBox& box : w.boxes) {
        num(box.kind, 4);
        flag(box.sameSignIn);
        flag(box.ownerEnabled);
        flag(box.closed);
        flag(box.gaveUp);
    }
    flag(w.enabled);
    flag(w.program);
    flag(w.proxy);
    flag(w.flag);
    flag(w.watchCurrent);
    flag(w.signedIn);
    flag(w.account);
    flag(w.asked);
    flag(w.owed);
    num(w.lineShown, 1);
    num(w.lineSaved, 1);
    num(w.lineInUse, 1);
    num(w.look, 3);
    flag(w.startEnabled);
    flag(w.cancelSame);
    flag(w.checkSame);
    flag(w.exitAsk);
    flag(w.exitConfirmed);
    flag(w.switchAsk);
    flag(w.updateAsk);
    flag(w.forcedAsk);
    flag(w.updateEnds);
    flag(w.requestSame);
    num(w.dialogDone, 2);
    flag(w.tray);
    flag(w.loginDue);
    flag(w.closing);
    flag(w.raised);
    flag(w.closed);
}

// The window waits for its connect's result: the worker runs, or its result
// is queued.
bool ConnectAwaited(const World& w)
{
    return w.attempt.run != Run::None || w.attempt.posted != Result::None;
}

// A connect makes the tunnel, or a disconnection or a failed connect's close
// runs.
bool ConnectionWork(const World& w)
{
    return ConnectAwaited(w) || (w.workers & kConnectionWork);
}

// What the window let go of still runs: its worker or its close.
bool LetGoRuns(const LetGo& a)
{
    return a.run != Run::None || a.closer;
}

// The attempts in one form: what nothing reads any more is dropped, and the
// late results are kept in one order.
void TidyAttempts(World& w)
{
    // A close taken matters only while a holder may still take it again.
    if (w.attempt.grant == Grant::Closed && !(w.workers & kConnectionWork)) w.attempt.grant = Grant::None;
    // Run out as it is reached (LetGoRunsOut).
    w.letGo = LetGo();
    std::sort(std::begin(w.lateResults), std::end(w.lateResults), std::greater<Result>());
    if (!kOwedCloseCount) w.owedCloses = 0;
}

// Fields read only under a guard are packed as one value without it, so
// that worlds that differ only there are one world.
Packed Pack(World w)
{
    if (!(w.workers & kCancel)) w.cancelSame = false;
    if (!(w.workers & kLists)) w.listsSame = false;
    if (!(w.workers & kCheck)) w.checkSame = false;
    if (!w.forcedPosted) w.forcedSame = w.forcedAnyone = false;
    if (!(w.workers & kCoreWatch)) w.watchCurrent = false;
    if (!(w.workers & kDialogRequest)) w.requestSame = false;
    if (w.closed || w.closing) {
        // Only what the end is checked for, and the closing box's own way on.
        World end;
        end.st = w.st;
        end.workers = w.workers & kConnectionWork;
        // The results still queued go with the window.
        end.attempt = w.attempt;
        end.turnHeld = w.turnHeld;
        end.program = w.program;
        end.proxy = w.proxy;
        end.flag = w.flag;
        end.signedIn = w.signedIn;
        end.owed = w.owed;
        end.closing = w.closing;
        end.raised = w.raised;
        end.closed = w.closed;
        end.tray = false;
        end.depth = 0;
        w = end;
    }
    TidyAttempts(w);
    Bits bits;
    Fields(w, [&](unsigned& v, int width) { bits.Put(v, width); });
    return bits.packed();
}

World Unpack(Packed p)
{
    World w;
    Bits bits(p);
    Fields(w, [&](unsigned& v, int width) { v = bits.Get(width); });
    return w;
}

// Worlds by their ids: open addressing over the ids alone, each world kept
// once in the walk's own list (a node-based map spends the walk in cache
// misses, and twice the memory).
class WorldIds {
public:
    // Room for `most` worlds at once: grown step by step, the tables left
    // behind would stay in the sanitizer's quarantine.
    WorldIds(const std::vector<Packed>& worlds, size_t most) : worlds_(worlds), ids_(TableFor(most), kFree) {}

    // The world's id, and whether it is new (then it gets `next`, and the
    // caller appends it to the worlds).
    std::pair<uint32_t, bool> Insert(const Packed& world, uint32_t next)
    {
        // Three quarters full at most: the ids are most of the walk's memory.
        if ((count_ + 1) * 4 > ids_.size() * 3) Grow();
        size_t at = Slot(world);
        while (ids_[at] != kFree) {
            if (worlds_[ids_[at]] == world) return std::make_pair(ids_[at], false);
            at = (at + 1) & (ids_.size() - 1);
        }
        ids_[at] = next;
        ++count_;
        return std::make_pair(next, true);
    }

    // The walk is done: its room goes.
    void Release() { std::vector<uint32_t>().swap(ids_); }

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    static size_t TableFor(size_t most)
    {
        size_t size = 1u << 16;
        while (size / 4 * 3 < most) size *= 2;
        return size;
    }

    size_t Slot(const Packed& world) const
    {
        uint64_t x = world.a ^ (world.b * 0x9E3779B97F4A7C15ull);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(x ^ (x >> 31)) & (ids_.size() - 1);
    }

    void Grow()
    {
        std::vector<uint32_t> ids(ids_.size() * 2, kFree);
        ids.swap(ids_);
        for (uint32_t id : ids) {
            if (id == kFree) continue;
            size_t at = Slot(worlds_[id]);
            while (ids_[at] != kFree) at = (at + 1) & (ids_.size() - 1);
            ids_[at] = id;
        }
    }

    const std::vector<Packed>& worlds_;
    std::vector<uint32_t> ids_;
    size_t count_ = 0;
};

// --- The window around the step ---------------------------------------------

// An event as the failure's path names it: a fixed text, and whether a
// worker (or the closer of a tunnel taken down at once) could not start.
struct Label {
    const char* text = "";
    unsigned marks = 0;
    Label() = default;
    Label(const char* t, unsigned m = 0) : text(t), marks(m) {}  // NOLINT: the sources' texts read as labels
    std::string Words() const
    {
        std::string words = text;
        if (marks & 1u) words += " (worker refused)";
        if (marks & 2u) words += " (closer refused)";
        if (marks & 4u) words += " (the updater could not start)";
        if (marks & 8u) words += " (its worker past its last look at its stop)";
        if (marks & 16u) words += " (its worker holding the tunnel turn)";
        if (marks & 32u) words += " (the service granted it after it was given up)";
        if (marks & 64u) words += " (the window's close sent before its worker ended)";
        return words;
    }
};

// Nothing open, waiting or under way for the connection.
// A result of a connect given up is queued.
bool LateResultQueued(const World& w)
{
    return w.lateResults[0] != Result::None;
}

bool Quiet(const World& w)
{
    return w.depth == 0 && !w.forcedPosted && !w.closing && !ConnectionWork(w) && !LateResultQueued(w) &&
           IsSettled(w.st) && !IsWaiting(w.st);
}

bool LoginOpen(const World& w)
{
    for (int i = 0; i < w.depth; ++i)
        if (w.boxes[i].kind == Box::Login) return true;
    return false;
}

// A box's answer is about the account it was opened for.
bool AboutTheAccount(Box box)
{
    switch (box) {
    case Box::AskLogout:
    case Box::AskGuestLogout:
    case Box::ForcedLogout:
    case Box::LineQuestion0:
    case Box::LineQuestion1:
    case Box::CancelConfirm:
    case Box::CancelDone:
    case Box::AccountNote:
    case Box::UpdateOffer:
    case Box::TrayMenu:
    case Box::CheckNote:
        return true;
    default:
        return false;
    }
}

// The sign-out closes it (ReturnToLogin): the dialog and the boxes about the
// account, the version check's as far as it is tied, the tray's menu as far
// as it is.
bool GoesWithTheSignIn(Box box)
{
    switch (box) {
    case Box::UpdateOffer:
        return kCheckTie;
    case Box::TrayMenu:
        return kTrayMenuTie;
    case Box::CheckNote:
        return false;
    case Box::Dialog:
        return kAccountTies;
    default:
        return kAccountTies && AboutTheAccount(box);
    }
}

// Where the dialog is among the boxes, or -1.
int DialogAt(const World& w)
{
    for (int i = 0; i < w.depth; ++i)
        if (w.boxes[i].kind == Box::Dialog) return i;
    return -1;
}

bool MenuOpen(const World& w)
{
    for (int i = 0; i < w.depth; ++i)
        if (w.boxes[i].kind == Box::TrayMenu) return true;
    return false;
}

// The tray's menu tracks the input: a click elsewhere only ends it.
bool MenuOnTop(const World& w)
{
    return w.depth > 0 && w.boxes[w.depth - 1].kind == Box::TrayMenu;
}

// Boxes a world may have open once the next one (kind) has opened.
int BoxesAllowed(const World& w, Box kind)
{
    if (DialogAt(w) >= 0) return kMaxBoxesWithDialog;
    if (!MenuOpen(w)) return kMaxBoxes;
    const bool signsOut = kind == Box::ForcedLogout || kind == Box::AskLogout || kind == Box::AskGuestLogout;
    return signsOut ? kMaxBoxesWithMenuSigningOut : kMaxBoxesWithMenu;
}

// What a user must never see in a world, or null.
// What must never become of the connections the service grants, or of a
// connect, or null.
const char* CheckAttempts(const World& w)
{
    if (w.letGo.grant == Grant::Open && !LetGoRuns(w.letGo)) return "a connection granted that nobody will close";
    // The window's attempt: its connect's own, the tunnel's (a disconnection
    // takes its close), or a failed connect's (its close runs).
    if (w.attempt.grant == Grant::Open && !ConnectAwaited(w) && !(w.workers & kConnectionWork) && !IsTunnelUp(w.st))
        return "a connection granted that nobody will close";
    if (w.closed || w.closing) return nullptr;
    // The old count (kOwedCloseCount): a connect asks the service only once
    // nothing is counted, so one counted that no close settles holds up the
    // next connect (for as long as the old wait's bound).
    if (w.attempt.run == Run::Asking && w.owedCloses > 0) return "a connect held up by a close";
    // Until its result is handled the window shows it starting.
    if (ConnectAwaited(w) && !(w.st.phase == ConnectionPhase::Connecting && !w.st.answered))
        return "a connect that has not answered is shown answered or given up";
    return nullptr;
}

const char* Check(const World& w)
{
    if (const char* fault = CheckAttempts(w)) return fault;
    const bool up = w.program || w.proxy || w.flag;
    if (w.closing && (w.tray || w.st.phase != ConnectionPhase::Closing))
        return "the window is on its way out with its tray icon or its state left behind";
    if (w.closing && w.raised) return "the window is shown again while it closes";
    if (w.closing)
        for (int i = 0; i < w.depth; ++i)
            if (!w.boxes[i].closed)
                return "a box, dialog or tray menu of the closing window is still usable under its error box";
    // Closing, the window ends as soon as its box is answered.
    if (w.closed || w.closing) {
        if (w.owed && w.signedIn) return "the program ended signed in after a confirmed logout";
        if (up && !ConnectionWork(w)) return "the program ended with the tunnel up and nobody to take it down";
        if (ConnectAwaited(w)) return "the program ended with a connect under way";
        return nullptr;
    }
    if (w.st.phase == ConnectionPhase::Idle && up && !ConnectionWork(w))
        return "idle with the tunnel up and nobody to take it down";
    if (w.st.phase == ConnectionPhase::Closing) return "closing with the window still open";
    if (w.st.phase == ConnectionPhase::Connecting && !w.st.answered &&
        ((w.st.pending & ~kPendingSwitchLine) || w.st.logout == LogoutStep::Waiting))
        return "a way out waits for a connect that has not answered";
    if (w.tray && !w.signedIn) return "the tray icon is shown while signed out";
    if (w.signedIn && !w.tray) return "signed in without the tray icon";
    // The login window is a box (assumption 1): signed out, the main window
    // takes no input. Under the tray's menu it waits for the menu's loop,
    // and the boxes over the menu keep the window disabled until then.
    if (!w.signedIn && !LoginOpen(w) && !w.loginDue) return "signed out with the window open and no login window";
    for (int i = 0; i < w.depth; ++i)
        if ((AboutTheAccount(w.boxes[i].kind) || w.boxes[i].kind == Box::Dialog) && !w.boxes[i].sameSignIn &&
            !w.boxes[i].closed)
            return "a box, dialog or tray menu of an ended sign-in is still open";
    const unsigned teardowns = w.workers & kTeardowns;
    if (teardowns & (teardowns - 1)) return "two disconnections at once";
    if (teardowns && ConnectAwaited(w)) return "a connect beside a disconnection";
    if (w.look == StartLook::Connected && !w.flag) return "the look says connected without a tunnel";
    if (w.look == StartLook::Disconnected && w.st.phase == ConnectionPhase::Connected)
        return "the look says disconnected while connected";
    if (w.look == StartLook::Connected && w.proxy && !(w.workers & kTeardowns) &&
        !((w.workers & kCoreWatch) && w.watchCurrent))
        return "connected through the proxy with nobody watching the tunnel program";
    if (!w.startEnabled && IsSettled(w.st) && !ConnectionWork(w))
        return "the start button is disabled with nothing under way";
    if (!Quiet(w)) return nullptr;
    if (w.st.phase == ConnectionPhase::Connected && w.lineShown != w.lineInUse)
        return "connected on one line while another is shown";
    if (w.exitConfirmed) return "a confirmed exit was dropped while the window stays open";
    if (w.owed && w.signedIn) return "a confirmed logout was dropped while the window stays open";
    if (w.exitAsk) return "an exit the user asked for was dropped";
    if (w.switchAsk) return "an account switch the user asked for was dropped";
    if (w.updateAsk) return "an update the user accepted was dropped";
    if (w.forcedAsk) return "a rejected sign-in was never told";
    return nullptr;
}

// A successor as the walk keeps it: packed, with what a user must never see
// in it (or null).
struct Outcome {
    Label label;
    Packed world;
    const char* fault;
};

void Reach(std::vector<Outcome>& out, Label label, World w);

class Window {
public:
    // A successor was not walked: it would open more boxes than the bound.
    static thread_local bool cut;

    explicit Window(std::vector<Outcome>& out) : out_(out) {}

    // What Dispatch does: the step, its worker (started, or refused and the
    // refusal's step instead), then the effects in the window's order.
    void Dispatch(const World& from, const ConnectionEvent& event, Label label)
    {
        const ConnectionStep planned = StepConnection(from.st, event);
        const ConnectionWorker worker = planned.effects.worker;
        if (worker == ConnectionWorker::None) {
            Apply(from, planned, event, label, ConnectionWorker::None);
            return;
        }
        World started = from;
        Start(started, worker, planned.effects);
        Apply(started, planned, event, label, ConnectionWorker::None);
        Apply(from, StepConnectionRefused(from.st, event), event, Label(label.text, label.marks | 1u), worker);
    }

    // CMainWnd::ChooseLine on a line card chosen by the user or by the line
    // list: asked while the connected flag is up, taken at once otherwise.
    void ChooseLine(const World& from, int line, Label label)
    {
        World w = from;
        if (w.flag) {
            if (Push(w, line == 0 ? Box::LineQuestion0 : Box::LineQuestion1)) Reach(out_, label, w);
            return;
        }
        TakeLine(w, line, label);
    }

    // ShowLine, then the state hears of it.
    void TakeLine(World w, int line, Label label)
    {
        w.lineShown = w.lineSaved = line;
        Dispatch(w, ConnectionEvent(line == w.lineInUse ? K::LineKept : K::LineSwitched), label);
    }

    static void SignOut(World& w)
    {
        if (!w.asked && !w.owed) w.fault = "an account was signed out that asked for nothing";
        w.signedIn = false;
        w.account = false;
        NewSignIn(w);
    }

    static void NewSignIn(World& w)
    {
        for (OpenBox& box : w.boxes) box.sameSignIn = false;
        w.forcedSame = false;
        w.cancelSame = false;
        w.checkSame = false;
        w.listsSame = false;
        w.requestSame = false;
        if (w.dialogDone) w.dialogDone = 2;
        w.asked = false;
        w.owed = false;
        // The account's own asks go with it; leaving the program does not.
        w.switchAsk = false;
        w.forcedAsk = false;
    }

    // A modal loop starts: the owner as RunModalLoop leaves it (the tray's
    // menu leaves it as it was). A question of the step must have been asked
    // for and not answered yet. `same`: the box is about the sign-in now.
    static bool Push(World& w, Box kind, bool same = true)
    {
        if (w.depth >= BoxesAllowed(w, kind)) {
            cut = true;
            return false;
        }
        switch (kind) {
        case Box::AskExit:
            if (w.exitConfirmed) w.fault = "a confirmed exit was asked again";
            if (!w.exitAsk) w.fault = "the exit was asked again though the user had answered";
            w.exitAsk = false;
            break;
        case Box::AskLogout:
        case Box::AskGuestLogout:
            if (!w.switchAsk) w.fault = "the logout was asked again though the user had answered";
            w.switchAsk = false;
            break;
        case Box::ForcedLogout:
            if (!w.forcedAsk) w.fault = "a rejected sign-in was told again or for another account";
            w.forcedAsk = false;
            break;
        default:
            break;
        }
        if (AboutTheAccount(kind) && (LoginOpen(w) || w.loginDue))
            w.fault = "a box about the account opened over the login window or while it was due";
        if (AboutTheAccount(kind) && !same) w.fault = "a result of an ended sign-in opened its box for the next one";
        w.boxes[w.depth++] = OpenBox{kind, same, w.enabled};
        if (kind != Box::TrayMenu) w.enabled = false;
        return true;
    }

    // The top box's loop ends.
    static void Pop(World& w)
    {
        const OpenBox box = w.boxes[--w.depth];
        w.boxes[w.depth] = OpenBox();
        if (box.kind != Box::TrayMenu && (kLoop == ModalLoop::EnablesOwner || box.ownerEnabled)) w.enabled = true;
        if (box.kind == Box::Dialog) {
            // The dialog's workers end with it (its destructor).
            w.workers &= ~kDialogRequest;
            w.dialogDone = 0;
        }
    }

    // The loops of boxes whose windows are gone return as soon as they are on
    // top, before any other message, and the code after each runs with its
    // result: nothing for a box closed unanswered (0), the success box after a
    // dialog its request closed.
    static void Unwind(World& w)
    {
        while (!w.closed && !w.closing && w.depth > 0 && w.boxes[w.depth - 1].closed) {
            const OpenBox box = w.boxes[w.depth - 1];
            const int done = w.dialogDone;
            Pop(w);
            if (box.kind == Box::Dialog && done) {
                // OpenPasswordDialog compares the sign-in across the dialog,
                // and tells a leaving window nothing (StillActsFor).
                if (kAccountTies && !box.sameSignIn) continue;
                if (IsLeaving(w.st)) {
                    if (kAnswersCheckClosing) continue;
                    w.fault = "a box opened for a window that is leaving";
                }
                if (done == 2) w.fault = "a dialog's success was told to the next sign-in";
                Push(w, Box::AccountNote);
            } else if (box.kind == Box::TrayMenu && w.loginDue) {
                // ShowTrayMenu: the sign-out's login window, outside the
                // menu's loop (a closing window is not unwound here).
                w.loginDue = false;
                Push(w, Box::Login);
            } else if (box.kind == Box::ForcedLogout && w.st.logout == LogoutStep::Told) {
                // ForcedLogoutSeen whatever the result: a logout told now is another's.
                w.fault = "a box closed with its sign-in answered for the next one";
            }
        }
    }

    // The window has decided to close with loops still running under that
    // decision (boxes, the dialog, the tray's menu): the code after each runs
    // as they return, once the window's close has hidden them.
    static void LoopsReturnAfterTheClose(World& w)
    {
        if (w.loginDue && !kLoginAfterMenuChecksClosing) w.fault = "a login window opened for a window that is closing";
        w.loginDue = false;
        if (kAnswersCheckClosing) return;
        for (int i = 0; i < w.depth; ++i) {
            const OpenBox& box = w.boxes[i];
            // Its request succeeded under a box, or does so as the window
            // closes: OpenPasswordDialog's success box follows.
            if (box.kind == Box::Dialog &&
                (w.dialogDone == 1 || (!box.closed && (w.workers & kDialogRequest) && w.requestSame)))
                w.fault = "a box opened for a window that is closing";
            // 确定 clicked as the window closed (its close queued before the
            // window's): ConfirmCancelAccount starts the cancellation.
            if (box.kind == Box::CancelConfirm && box.sameSignIn && !box.closed)
                w.fault = "a worker started for a window that is closing";
        }
    }

    // ReturnToLogin closes the account's own windows.
    static void CloseAccountWindows(World& w)
    {
        for (int i = 0; i < w.depth; ++i)
            if (GoesWithTheSignIn(w.boxes[i].kind)) w.boxes[i].closed = true;
        // The dialog's request is dropped with it.
        if (kAccountTies) w.workers &= ~kDialogRequest;
    }

private:
    static void Start(World& w, ConnectionWorker worker, const ConnectionEffects& effects)
    {
        switch (worker) {
        case ConnectionWorker::Connect:
            // An ask the user made that ends the sign-in or the program and
            // has not had its answer waits for the connection to settle.
            if (w.exitAsk || w.exitConfirmed || w.switchAsk || w.updateAsk || w.forcedAsk || (w.owed && w.signedIn))
                w.fault = "a connect started under a way out that waits";
            // It reads the line shown as it starts.
            w.lineInUse = w.lineShown;
            // The window's attempt is the new one's from now on (attempt_).
            if (w.attempt.grant == Grant::Open) w.fault = "a connection granted that nobody will close";
            w.attempt = Attempt();
            w.attempt.run = Run::Asking;
            break;
        case ConnectionWorker::CoreWatch:
            w.workers |= kCoreWatch;
            // Without watchCore the window closes the handle it would wait on.
            w.watchCurrent = effects.watchCore;
            break;
        case ConnectionWorker::Stop:
            w.workers |= kStop;
            break;
        case ConnectionWorker::SwitchLine:
            if (w.lineShown == w.lineInUse) w.fault = "the tunnel was taken down to reconnect on the line it uses";
            w.workers |= kSwitchLine;
            break;
        case ConnectionWorker::CoreExited:
            w.workers |= kCoreExited;
            break;
        case ConnectionWorker::Exit:
            if (!w.exitConfirmed) w.fault = "the tunnel was taken down to exit though the user had not confirmed it";
            w.workers |= kExit;
            break;
        case ConnectionWorker::Logout:
            w.workers |= kLogout;
            break;
        case ConnectionWorker::Update:
            w.workers |= kUpdate;
            break;
        case ConnectionWorker::AfterFailure:
            w.workers |= kAfterFailure;
            break;
        case ConnectionWorker::None:
            break;
        }
    }

    void Apply(World w, const ConnectionStep& step, const ConnectionEvent& event, Label label, ConnectionWorker refused)
    {
        const ConnectionEffects& e = step.effects;
        // The tunnel program's own end is told, unless the user is leaving.
        if (event.kind == K::DisconnectReported && w.st.phase == ConnectionPhase::Disconnecting && !w.st.reported &&
            w.st.teardown == Teardown::CoreExited && !w.exitConfirmed && e.box != ConnectionBox::Message)
            w.fault = "the tunnel program's end was not told";
        w.st = step.next;
        // StepConnectionRefused keeps a failed connect's connection open.
        if (refused == ConnectionWorker::AfterFailure && w.attempt.grant == Grant::Open) {
            w.attempt.grant = Grant::Stranded;
            if (w.owedCloses > 0) --w.owedCloses;
        }
        if (e.abandonConnect) {
            // CMainWnd::GiveUpConnect: the connect worker is stopped and not
            // waited for, the window waits for its serial no more, and the
            // attempt is given up (EndTunnelAtOnce lets it go).
            if (!ConnectAwaited(w)) w.fault = "a connect was given up that was not under way";
            if (!e.endTunnel) w.fault = "a connect was given up and its tunnel left up";
        }
        // The stale watcher's report changes nothing: it is not walked.
        if (e.forgetCore) {
            w.watchCurrent = false;
            w.workers &= ~kCoreWatch;
        }
        if (e.endTunnel) {
            // CMainWnd::EndTunnelAtOnce: the program, the proxy and the flag
            // go on this thread, and the attempt is let go of, its close
            // started when its grant is owed. That close may not start; how
            // far the stopped worker had got is open (LetGoOf).
            w.program = w.proxy = w.flag = false;
            const bool owes = w.attempt.grant == Grant::Open;
            for (int refusedClose = 0; refusedClose <= (owes ? 1 : 0); ++refusedClose) {
                for (int how = 0; how < 2; ++how) {
                    World next = w;
                    const int marks = LetGoOf(next, e.abandonConnect, refusedClose != 0, how != 0);
                    if (marks < 0) continue;
                    const unsigned all = label.marks | (refusedClose ? 2u : 0u) | static_cast<unsigned>(marks);
                    Rest(next, e, event, Label(label.text, all), refused);
                }
            }
            return;
        }
        Rest(w, e, event, label, refused);
    }

public:
    // ConnectAttempt::TakeClose, and the close it sends.
    static void TakeClose(World& w, Grant& grant)
    {
        switch (grant) {
        case Grant::Open:
        case Grant::Stranded:
            grant = Grant::Closed;
            break;
        case Grant::Closed:
            if (!kCloseTakenOnce) w.fault = "a connection closed twice";
            break;
        case Grant::None:
            break;
        }
    }

    // The old count of owed closes (kOwedCloseCount) goes up; false when
    // the world has no room for it.
    static bool OweClose(World& w)
    {
        if (!kOwedCloseCount) return true;
        if (w.owedCloses == kMaxOwed) {
            cut = true;
            return false;
        }
        ++w.owedCloses;
        return true;
    }

    static void SettleClose(World& w)
    {
        if (w.owedCloses > 0) --w.owedCloses;
    }

private:
    // The window lets its attempt go (attempt_.reset()), given up or not.
    // Given up, its worker was stopped (GiveUpConnect), and a result it
    // posted before stays queued. The second way (`other`) is open only for
    // a worker with its grant: one that had taken the tunnel turn, whose
    // undo comes when it comes, or one that had posted and was past its
    // last look at its stop, which closes nothing. `queued`: the window
    // stays, and a result queued is still handled. Returns the label's
    // marks for that way, or -1 when it is not open or the world has no
    // room for what it keeps.
    static int LetGoOf(World& w, bool givenUp, bool refusedClose, bool other, bool queued = true)
    {
        const Attempt a = w.attempt;
        w.attempt = Attempt();
        LetGo g;
        g.grant = a.grant;
        int marks = 0;
        if (givenUp && a.run != Run::None) {
            // Asking, or on its way with its grant.
            g.run = a.run;
            if (other) {
                if (a.run != Run::Granted || (w.turnHeld && kTunnelTurn)) return -1;
                w.turnHeld = true;
                marks = 16;
            }
        } else if (givenUp && (a.posted == Result::Success || a.posted == Result::FailureOpen)) {
            // Posted with its grant: its thread looks at its stop as it ends.
            g.run = other ? Run::None : Run::Granted;
            marks = other ? 8 : 0;
        } else if (other) {
            return -1;
        }
        if (a.posted != Result::None && queued && !kResultsOfTheirConnect) {
            // Queued behind what is queued. Dropped (RunConnectResult), it
            // changes nothing wherever it comes, so the walk keeps it only
            // when it is run.
            Result* slot = std::find(std::begin(w.lateResults), std::end(w.lateResults), Result::None);
            if (slot == std::end(w.lateResults)) {
                cut = true;
                return -1;
            }
            *slot = a.posted == Result::FailureOpen ? Result::Failure : a.posted;
        }
        if (a.grant == Grant::Open) {
            if (refusedClose) {
                g.grant = Grant::Stranded;
            } else {
                g.closer = true;
                if (!OweClose(w)) return -1;
            }
        }
        w.letGo = g;
        return marks;
    }

    void Rest(World w, const ConnectionEffects& e, const ConnectionEvent& event, Label label, ConnectionWorker refused)
    {
        if (e.clearProxy) w.proxy = false;
        if (e.restoreLine) w.lineShown = w.lineSaved = w.lineInUse;
        if (e.signOut) SignOut(w);
        ShowLook(w, e.look);
        // Only the resting looks answer enableStart (the ring's keep it off).
        if (e.enableStart && (w.look == StartLook::Disconnected || w.look == StartLook::Connected))
            w.startEnabled = true;
        if (refused != ConnectionWorker::None && e.box == ConnectionBox::NotStarted) Told(w, refused);
        switch (e.action) {
        case ConnectionAction::None:
            break;
        case ConnectionAction::LaunchUpdater: {
            // CMainWnd::LaunchUpdater starts it as the action runs; the
            // client stays open beside it.
            if (w.updateEnds)
                w.fault = "the client left open beside the updater although the user was connected when accepting";
            if (ConnectAwaited(w)) w.fault = "the updater started while a connect may still bring a tunnel up";
            w.updateAsk = w.updateEnds = false;
            // The updater could not start: a box over the open window.
            World failed = w;
            if (Push(failed, Box::Message)) Finish(failed, Label(label.text, label.marks | 4u));
            break;
        }
        case ConnectionAction::ApplyUser:
            // The new sign-in's lists, and the tray icon.
            w.workers |= kLists;
            w.listsSame = true;
            w.tray = true;
            break;
        case ConnectionAction::CheckLine: {
            // The membership checks pass, or their prompt opens.
            World prompt = w;
            if (Push(prompt, Box::AccountNote)) Finish(prompt, label);
            Dispatch(w, ConnectionEvent(K::LineChecked), label);
            return;
        }
        case ConnectionAction::Close:
        case ConnectionAction::UpdateAndClose:
            if (event.kind != K::SessionEnding && !w.exitAsk && !w.exitConfirmed && !w.updateAsk)
                w.fault = "the window closed though nobody asked";
            if (e.action == ConnectionAction::UpdateAndClose && !w.updateAsk)
                w.fault = "the updater started though nobody asked";
            if (e.action == ConnectionAction::UpdateAndClose && ConnectAwaited(w))
                w.fault = "the updater started while a connect may still bring a tunnel up";
            // Only the update closes the window without an exit asked.
            if (e.action == ConnectionAction::Close && event.kind != K::SessionEnding && w.updateAsk && !w.exitAsk &&
                !w.exitConfirmed)
                w.fault = "the window closed for an update without starting the updater";
            w.tray = false;
            LoopsReturnAfterTheClose(w);
            if (e.action == ConnectionAction::UpdateAndClose) {
                // The updater could not start: the window hides, its icon
                // goes, and its error box opens over whatever is open, which
                // goes with the window.
                World failed = w;
                failed.closing = true;
                if (kClosingGone)
                    for (int i = 0; i < failed.depth; ++i) failed.boxes[i].closed = true;
                Finish(failed, Label(label.text, label.marks | 4u));
            }
            w.closed = true;
            break;
        case ConnectionAction::ReturnToLogin:
            if (w.updateEnds) w.fault = "the login window opened though the user accepted the update while connected";
            SignOut(w);
            // ClearAccountRows: the automatic line until the next list.
            w.lineShown = 0;
            w.tray = false;
            CloseAccountWindows(w);
            if (kTrayMenuTie && MenuOpen(w)) {
                // Inside the menu's loop: the menu ends, and ShowTrayMenu
                // runs the login window once that loop has returned.
                w.loginDue = true;
                break;
            }
            if (!Push(w, Box::Login)) return;
            break;
        case ConnectionAction::PostForcedLogout:
            w.forcedPosted = true;
            w.forcedSame = true;
            break;
        case ConnectionAction::EndTunnel:
            LoopsReturnAfterTheClose(w);
            // The workers stop and whatever they set up goes; the connect is
            // given up, and its close starts when its grant is owed
            // (EndTunnelForSessionEnd).
            if (LetGoOf(w, true, false, false, false) < 0) return;
            w.workers = 0;
            w.watchCurrent = false;
            w.program = w.proxy = w.flag = false;
            w.tray = false;
            w.closed = true;
            break;
        }
        if (!w.closed) {
            const Box boxes[] = {Box::None,         Box::AskExit, Box::AskLogout, Box::AskGuestLogout,
                                 Box::ForcedLogout, Box::Message, Box::Message};
            const Box box = boxes[static_cast<int>(e.box)];
            if (box != Box::None && !Push(w, box)) return;
            if (e.abandonConnect && (box == Box::AskExit || box == Box::AskLogout || box == Box::AskGuestLogout))
                w.boxes[w.depth - 1].gaveUp = true;
        }
        Finish(w, label);
    }

    // ShowLook: the look drawn and the start button's enabled state.
    static void ShowLook(World& w, StartLook look)
    {
        switch (look) {
        case StartLook::Disconnected:
            w.look = look;
            // A failed connect's disconnection still running keeps it disabled.
            w.startEnabled = !w.st.background;
            break;
        case StartLook::Restarting:
        case StartLook::Starting:
            w.look = StartLook::Starting;
            w.startEnabled = false;
            break;
        case StartLook::Stopping:
            w.look = look;
            w.startEnabled = false;
            break;
        case StartLook::Connected:
            w.look = look;
            w.startEnabled = true;
            break;
        case StartLook::Unchanged:
        case StartLook::RingFinishing:
        case StartLook::RingHeld:
            break;
        }
    }

    // The user was told that the worker of their ask could not start: the ask
    // is answered, unless the step still keeps it.
    static void Told(World& w, ConnectionWorker worker)
    {
        switch (worker) {
        case ConnectionWorker::Exit:
            if (!(w.st.pending & kPendingExit)) w.exitAsk = false;
            w.exitConfirmed = false;
            break;
        case ConnectionWorker::Update:
            if (!(w.st.pending & kPendingUpdate)) w.updateAsk = w.updateEnds = false;
            break;
        case ConnectionWorker::Logout:
            w.owed = false;
            if (!(w.st.pending & kPendingSwitchAccount)) w.switchAsk = false;
            if (!(w.st.pending & kPendingForceLogout)) w.forcedAsk = false;
            break;
        default:
            break;
        }
    }

    void Finish(World w, Label label)
    {
        if (w.closed || w.closing) {
            w.exitAsk = w.exitConfirmed = w.switchAsk = w.updateAsk = w.forcedAsk = w.updateEnds = false;
        } else if (IsLoggingOut(w.st) || IsLeaving(w.st)) {
            // An account switch or a rejected sign-in joins the logout or the
            // leave under way, unless the step keeps it.
            if (!(w.st.pending & kPendingSwitchAccount)) w.switchAsk = false;
            if (!(w.st.pending & kPendingForceLogout)) w.forcedAsk = false;
        }
        Reach(out_, label, w);
    }

    std::vector<Outcome>& out_;
};

thread_local bool Window::cut = false;

// The attempt the window has just let go of: its stopped worker runs to its
// end and the window's close is sent, in either order. They post nothing and
// the window sees nothing of them, so each way they can go is taken at once,
// the event's label saying which.
void LetGoRunsOut(std::vector<Outcome>& out, Label label, const World& w)
{
    const LetGo a = w.letGo;
    if (!LetGoRuns(a) || w.fault) {
        out.push_back(Outcome{label, Pack(w), w.fault ? w.fault : Check(w)});
        return;
    }
    if (a.run == Run::Asking) {
        World granted = w;
        granted.letGo.run = Run::Granted;
        granted.letGo.grant = Grant::Open;
        LetGoRunsOut(out, Label(label.text, label.marks | 32u), granted);
        World none = w;
        none.letGo.run = Run::None;
        LetGoRunsOut(out, label, none);
    } else if (a.run == Run::Granted) {
        World ended = w;
        ended.letGo.run = Run::None;
        if (kStoppedRunClosesItsGrant) Window::TakeClose(ended, ended.letGo.grant);
        LetGoRunsOut(out, label, ended);
    }
    // Before its worker has ended.
    if (a.closer) {
        World sent = w;
        sent.letGo.closer = false;
        Window::TakeClose(sent, sent.letGo.grant);
        Window::SettleClose(sent);
        LetGoRunsOut(out, Label(label.text, label.marks | (a.run == Run::Granted ? 64u : 0u)), sent);
    }
}

void Reach(std::vector<Outcome>& out, Label label, World w)
{
    Window::Unwind(w);
    LetGoRunsOut(out, label, w);
}

ConnectionEvent Event(K kind, bool guest = false)
{
    ConnectionEvent e(kind);
    e.guest = guest;
    return e;
}

// The session's end, a crash of the tunnel program, and quitting without a
// question: a settled world must be reached without them.
const char kSessionEnds[] = "session ends";
const char kProgramEnded[] = "the tunnel program ended by itself";
const char kTrayExit[] = "tray: 退出程序";
const char kLoginClosed[] = "login: closed";

// A question the user declined: nothing may have been given up for it.
World Declined(const OpenBox& question, World w)
{
    if (question.gaveUp) w.fault = "a connect given up under a question the user then declined";
    return w;
}

// The answers of the top box.
void Answers(const World& w, Window& window, std::vector<Outcome>& out)
{
    const OpenBox top = w.boxes[w.depth - 1];
    World next = w;
    Window::Pop(next);
    auto keep = [&](Label label, const World& world) { Reach(out, label, world); };
    const size_t first = out.size();
    switch (top.kind) {
    case Box::AskExit: {
        World confirmed = next;
        confirmed.exitConfirmed = true;
        window.Dispatch(confirmed, Event(K::ExitConfirmed), "AskExit: 确定");
        keep("AskExit: 取消", Declined(top, next));
        break;
    }
    case Box::AskLogout:
    case Box::AskGuestLogout: {
        const bool guest = top.kind == Box::AskGuestLogout;
        // ShowConnectionBox compares the sign-in generation across the box.
        if (top.sameSignIn) {
            World confirmed = next;
            confirmed.owed = confirmed.asked = true;
            window.Dispatch(confirmed, Event(K::LogoutConfirmed), guest ? "AskGuestLogout: 确定" : "AskLogout: 确定");
        } else {
            keep(guest ? "AskGuestLogout: 确定" : "AskLogout: 确定", next);
        }
        keep(guest ? "AskGuestLogout: 取消" : "AskLogout: 取消", Declined(top, next));
        break;
    }
    case Box::ForcedLogout:
        if (top.sameSignIn) next.owed = true;
        // ShowConnectionBox compares the sign-in generation across the box.
        if (top.sameSignIn || !kAccountTies)
            window.Dispatch(next, Event(K::ForcedLogoutSeen), "ForcedLogout: 我知道了");
        else
            keep("ForcedLogout: 我知道了", next);
        break;
    case Box::Message:
        keep("Message: 我知道了", next);
        break;
    case Box::AccountNote:
        keep("AccountNote: 好的", next);
        break;
    case Box::LineQuestion0:
    case Box::LineQuestion1: {
        const int line = top.kind == Box::LineQuestion0 ? 0 : 1;
        // ChooseLine compares the sign-in generation across the box.
        if (top.sameSignIn)
            window.TakeLine(next, line, line ? "LineQuestion1: 是的" : "LineQuestion0: 是的");
        else
            keep(line ? "LineQuestion1: 是的" : "LineQuestion0: 是的", next);
        keep(line ? "LineQuestion1: 取消" : "LineQuestion0: 取消", next);
        break;
    }
    case Box::UpdateOffer: {
        // OnUpdateCheckOk compares the sign-in across the box (kCheckTie).
        if (top.sameSignIn || !kCheckTie) {
            World accepted = next;
            accepted.updateAsk = true;
            // The user sees the tunnel up: connected, or a disconnection
            // not yet reported.
            if (accepted.flag && !ConnectAwaited(accepted)) accepted.updateEnds = true;
            window.Dispatch(accepted, Event(K::UpdateAccepted), "UpdateOffer: 立即更新");
        } else {
            keep("UpdateOffer: 立即更新", next);
        }
        keep("UpdateOffer: 取消", next);
        break;
    }
    case Box::CheckNote:
        keep("CheckNote: 我知道了", next);
        break;
    case Box::TrayMenu:
        // 显示主窗口, the routing mode or a click elsewhere change nothing
        // the walk looks at.
        keep("tray: 显示主窗口", next);
        // ShowTrayMenu compares the sign-in across the menu (kTrayMenuTie);
        // a leaving window takes no choice (StillActsFor), though an exit
        // asked again would change nothing there either.
        if ((top.sameSignIn || !kTrayMenuTie) && !(kAnswersCheckClosing && IsLeaving(next.st))) {
            World leaving = next;
            leaving.exitAsk = true;
            window.Dispatch(leaving, Event(K::ExitAsked), kTrayExit);
        } else {
            keep(kTrayExit, next);
        }
        break;
    case Box::CancelConfirm:
        // ConfirmCancelAccount compares the sign-in generation across the box
        // and starts nothing for a leaving window (ConfirmedForThisSignIn).
        if (top.sameSignIn && !(kAnswersCheckClosing && IsLeaving(next.st))) {
            World started = next;
            if (IsLeaving(next.st)) started.fault = "a worker started for a window that is leaving";
            started.workers |= kCancel;
            started.cancelSame = true;
            keep("CancelConfirm: 确定", started);
            World refused = next;
            if (Window::Push(refused, Box::Message)) keep("CancelConfirm: 确定 (worker refused)", refused);
        } else {
            keep("CancelConfirm: 确定", next);
        }
        keep("CancelConfirm: 取消", next);
        break;
    case Box::CancelDone:
        // OnAccountCancelled likewise.
        if (top.sameSignIn) {
            World asking = next;
            asking.asked = asking.switchAsk = true;
            window.Dispatch(asking, Event(K::SwitchAccountAsked, !w.account), "CancelDone: 确定");
        } else {
            keep("CancelDone: 确定", next);
        }
        break;
    case Box::Login:
        for (int guest = 0; guest < 2; ++guest) {
            World in = next;
            Window::NewSignIn(in);
            in.signedIn = true;
            in.account = guest == 0;
            ConnectionEvent closed(K::LoginClosed);
            closed.signedIn = true;
            window.Dispatch(in, closed, guest ? "login: guest signed in" : "login: account signed in");
        }
        {
            World leaving = next;
            leaving.exitAsk = true;
            window.Dispatch(leaving, ConnectionEvent(K::LoginClosed), kLoginClosed);
        }
        break;
    case Box::None:
    case Box::Dialog:
        break;
    }
    if (!AboutTheAccount(top.kind) || top.sameSignIn) return;
    // A box of an earlier sign-in: whatever its answer, nothing else changes.
    World unwound = next;
    Window::Unwind(unwound);
    const Packed unchanged = Pack(unwound);
    for (size_t i = first; i < out.size(); ++i)
        if (!out[i].fault && !(out[i].world == unchanged))
            out[i].fault = "an answer given for an earlier sign-in acted on the next one";
}

// Every event a world can see next, with what follows.
void Successors(const World& w, std::vector<Outcome>& out)
{
    out.clear();
    Window window(out);
    const bool loginOpen = LoginOpen(w);
    // A posted message is handled before the user can do anything more; a
    // result of a connect given up, only as kStaleOrder has it.
    const bool posted = w.forcedPosted || (kStaleOrder == StaleOrder::QueueOrder && LateResultQueued(w));
    auto keep = [&](Label label, const World& next) { Reach(out, label, next); };

    if (w.closing) {
        // Hidden, its icon gone and its results dropped, the window waits
        // for its box; the session's end does not wait for that.
        World closed = w;
        closed.closing = false;
        closed.closed = true;
        keep("更新错误: 我知道了", closed);
        keep(kSessionEnds, closed);
        // RaiseRunningClient shows the window, unless it is on its way out.
        World again = w;
        if (!kClosingGone) again.raised = true;
        keep("a second start of the program", again);
        return;
    }

    // The main window's own controls, while it takes input: none of its
    // boxes is open (the login window among them), and the tray's menu, which
    // leaves it enabled, has ended.
    if (w.enabled && !posted && !MenuOnTop(w)) {
        window.Dispatch(w, Event(K::StartClicked), "start clicked");
        for (int line = 0; line < 2; ++line)
            if (line != w.lineShown) window.ChooseLine(w, line, line == 0 ? "line 0 chosen" : "line 1 chosen");
        World asking = w;
        asking.asked = asking.switchAsk = true;
        window.Dispatch(asking, Event(K::SwitchAccountAsked, !w.account), "go_switch_user clicked");
        if (!(w.workers & kCancel)) {
            World next = w;
            if (Window::Push(next, Box::CancelConfirm)) keep("cancel account clicked", next);
        }
        if (!(w.workers & kCheck)) {
            World next = w;
            next.workers |= kCheck;
            next.checkSame = true;
            keep("check_version clicked", next);
            World refused = w;
            if (Window::Push(refused, Box::Message)) keep("check_version clicked (worker refused)", refused);
        }
        // One dialog at a time: it disables the window (a second one only
        // with ModalLoop::EnablesOwner, which the walk leaves out).
        if (DialogAt(w) < 0) {
            World next = w;
            if (kAccountTies) {
                // Its request can only be of the dialog's sign-in, and may
                // take any time: a dialog not submitted yet, or shown its
                // red tip, is one whose request has not answered yet.
                next.workers |= kDialogRequest;
                next.requestSame = true;
            }
            if (Window::Push(next, Box::Dialog)) keep("go_set_pwd clicked", next);
        }
    }

    if (w.depth > 0 && !posted && w.boxes[w.depth - 1].kind != Box::Dialog) Answers(w, window, out);

    // The dialog's own buttons, wherever it is among the boxes (a separate
    // window: the boxes over it are the main window's). Closed under a box,
    // it returns only once on top, and its request's result goes nowhere:
    // the same as a failed request and a close on top, which the walk takes.
    const int dialog = DialogAt(w);
    if (dialog >= 0 && !w.boxes[dialog].closed && !posted && !MenuOnTop(w)) {
        if (dialog == w.depth - 1) {
            World shut = w;
            shut.boxes[dialog].closed = true;
            keep("dialog: close_btn", shut);
        }
        if (!(w.workers & kDialogRequest)) {
            // Refused, the worker changes nothing: the button stays.
            World sent = w;
            sent.workers |= kDialogRequest;
            // The dialog's sign-in, or the one when the request goes out.
            sent.requestSame = kAccountTies ? w.boxes[dialog].sameSignIn : w.signedIn;
            keep("dialog: submit_btn", sent);
        }
    }
    if (w.workers & kDialogRequest) {
        World next = w;
        next.workers &= ~kDialogRequest;
        if (kAccountTies && !w.requestSame) {
            keep("dialog's request: answered for an earlier sign-in", next);
        } else {
            World done = next;
            done.boxes[dialog].closed = true;
            done.dialogDone = w.requestSame ? 1 : 2;
            keep("dialog's request: success", done);
            if (!kAccountTies) keep("dialog's request: failed", next);
            World rejected = next;
            rejected.boxes[dialog].closed = true;
            // A forced logout queued already comes first and decides.
            rejected.forcedSame = (w.forcedPosted && w.forcedSame) || w.requestSame;
            rejected.forcedPosted = true;
            keep("dialog's request: sign-in rejected", rejected);
        }
    }

    // The workers' results, in any order.
    const unsigned disconnections[] = {kStop, kSwitchLine, kCoreExited, kExit, kLogout, kUpdate};
    const char* const disconnectionNames[] = {"Stop worker reported",       "SwitchLine worker reported",
                                              "CoreExited worker reported", "Exit worker reported",
                                              "Logout worker reported",     "Update worker reported"};
    for (int i = 0; i < 6; ++i) {
        if (!(w.workers & disconnections[i])) continue;
        World next = w;
        next.workers &= ~disconnections[i];
        next.program = next.proxy = next.flag = false;
        // The worker takes the close as it reports; it sends it after.
        Window::TakeClose(next, next.attempt.grant);
        ConnectionEvent reported(K::DisconnectReported);
        if (disconnections[i] == kCoreExited) reported.text = L"异常";
        window.Dispatch(next, reported, disconnectionNames[i]);
    }
    if (w.workers & kAfterFailure) {
        // It closes its own attempt's connection, and touches nothing of a
        // later connect.
        World next = w;
        next.workers &= ~kAfterFailure;
        Window::TakeClose(next, next.attempt.grant);
        Window::SettleClose(next);
        window.Dispatch(next, Event(K::BackgroundDone), "AfterFailure worker reported");
    }

    // The window's connect: its worker's steps, then its result handled,
    // which the window waits for.
    switch (w.attempt.run) {
    case Run::Asking: {
        // Its checks, its request or the service's reply fail before any
        // grant (a rejected sign-in among them), or the service grants it.
        World posted = w;
        posted.attempt.run = Run::None;
        posted.attempt.posted = Result::Failure;
        keep("Connect worker: failure posted", posted);
        posted.attempt.posted = Result::Rejected;
        keep("Connect worker: sign-in rejected, posted", posted);
        World granted = w;
        granted.attempt.run = Run::Granted;
        granted.attempt.grant = Grant::Open;
        keep("the service granted the connect its connection", granted);
        break;
    }
    case Run::Granted: {
        // It takes the turn once no stopped run holds it, starts its program,
        // sets its proxy and posts its success.
        if (!w.turnHeld || !kTunnelTurn) {
            World up = w;
            up.attempt.run = Run::None;
            up.attempt.posted = Result::Success;
            up.program = up.proxy = up.flag = true;
            keep("Connect worker: tunnel up", up);
        }
        // The reply names no line, or its program, port or probes fail (it
        // undoes its own program and proxy first).
        World failed = w;
        failed.attempt.run = Run::None;
        failed.attempt.posted = Result::FailureOpen;
        if (Window::OweClose(failed)) keep("Connect worker: failure posted, its connection open", failed);
        break;
    }
    case Run::None:
        break;
    }
    if (w.attempt.posted == Result::Success) {
        World next = w;
        next.attempt.posted = Result::None;
        window.Dispatch(next, Event(K::ConnectSucceeded), "Connect worker: success delivered");
    } else if (w.attempt.posted != Result::None) {
        World next = w;
        next.attempt.posted = Result::None;
        ConnectionEvent e(K::ConnectFailed);
        e.text = kText;
        e.rejected = w.attempt.posted == Result::Rejected;
        // OnConnectFailed: the attempt still owes its close.
        e.connectionOpen = next.attempt.grant == Grant::Open;
        const char* what = "Connect worker: failed";
        if (e.rejected)
            what = "Connect worker: sign-in rejected";
        else if (e.connectionOpen)
            what = "Connect worker: failed (connection open)";
        window.Dispatch(next, e, what);
    }

    // A stopped run that held the tunnel turn undoes its program by its
    // handle and the proxy, which is one for the process, then lets the
    // turn go.
    if (w.turnHeld) {
        World undone = w;
        undone.turnHeld = false;
        if (undone.proxy) undone.fault = "a stopped run's undo takes down a later connect's program or proxy";
        undone.proxy = false;
        keep("a given-up connect's worker undid its program and proxy", undone);
    }
    // Results of connects given up, when they are run (kResultsOfTheirConnect
    // false): each as its handler takes it, whichever connect is on.
    for (int i = 0; i < kMaxLateResults; ++i) {
        const Result late = w.lateResults[i];
        if (late == Result::None || (i > 0 && late == w.lateResults[i - 1])) continue;
        World next = w;
        next.lateResults[i] = Result::None;
        if (late == Result::Success) {
            window.Dispatch(next, Event(K::ConnectSucceeded), "a given-up connect's success handled");
        } else {
            ConnectionEvent e(K::ConnectFailed);
            e.text = kText;
            e.rejected = late == Result::Rejected;
            // Read from the window's attempt, whichever it is now.
            e.connectionOpen = next.attempt.grant == Grant::Open;
            window.Dispatch(
                next, e,
                e.rejected ? "a given-up connect's rejection handled" : "a given-up connect's failure handled");
        }
    }
    if ((w.workers & kCoreWatch) && !w.program) {
        World next = w;
        next.workers &= ~kCoreWatch;
        ConnectionEvent ended(K::CoreEnded);
        ended.current = w.watchCurrent;
        window.Dispatch(next, ended, "watcher reported the program's end");
    }
    if (w.workers & kCancel) {
        World next = w;
        next.workers &= ~kCancel;
        // Its results reach the window only while its sign-in lasts.
        if (w.cancelSame) {
            World done = next;
            if (Window::Push(done, Box::CancelDone)) keep("cancel worker: done", done);
            World failed = next;
            if (Window::Push(failed, Box::AccountNote)) keep("cancel worker: failed", failed);
            World rejected = next;
            rejected.forcedPosted = rejected.forcedSame = true;
            keep("cancel worker: sign-in rejected", rejected);
        } else {
            keep("cancel worker: answered for an earlier sign-in", next);
        }
    }
    if (w.workers & kCheck) {
        World next = w;
        next.workers &= ~kCheck;
        // Its results reach the window only while its sign-in lasts.
        if (kCheckTie && !w.checkSame) {
            keep("version check: answered for an earlier sign-in", next);
        } else {
            World offered = next;
            if (Window::Push(offered, Box::UpdateOffer, w.checkSame)) keep("version check: update offered", offered);
            World told = next;
            if (Window::Push(told, kCheckTie ? Box::AccountNote : Box::CheckNote, w.checkSame))
                keep("version check: newest or failed", told);
            // 404/405: PostForcedLogout for the check's sign-in; without the
            // tie, for whoever is signed in when it is handled. A forced
            // logout queued already comes first and decides.
            World rejected = next;
            if (!(w.forcedPosted && (w.forcedSame || w.forcedAnyone))) {
                rejected.forcedPosted = true;
                rejected.forcedSame = w.checkSame;
                rejected.forcedAnyone = !kCheckTie;
            }
            keep("version check: sign-in rejected", rejected);
        }
    }
    if (w.workers & kLists) {
        World next = w;
        next.workers &= ~kLists;
        if (w.listsSame) {
            // The rebuilt line page chooses the saved line again, or its first
            // card for a line not offered (or a free account).
            window.ChooseLine(next, w.lineSaved, "lists: the saved line chosen");
            if (w.lineSaved != 0) window.ChooseLine(next, 0, "lists: the first line chosen");
            World failed = next;
            if (Window::Push(failed, Box::Message)) keep("lists: the device list failed", failed);
            World rejected = next;
            rejected.forcedPosted = rejected.forcedSame = true;
            keep("lists: sign-in rejected", rejected);
        } else {
            keep("lists: answered for an earlier sign-in", next);
        }
    }
    if (w.forcedPosted && kAccountTies && !w.forcedSame && !w.forcedAnyone) {
        World next = w;
        next.forcedPosted = false;
        keep("posted ForceLogout of an earlier sign-in dropped", next);
    } else if (w.forcedPosted) {
        World next = w;
        next.forcedPosted = false;
        if (w.forcedSame) next.asked = next.forcedAsk = true;
        ConnectionEvent forced(K::ForcedLogout);
        forced.text = kText;
        window.Dispatch(next, forced, "posted ForceLogout handled");
    }

    // Timers run under open boxes too.
    if (IsRingShown(w.st)) window.Dispatch(w, Event(K::RingTurned), "ring turned");
    if (IsWaiting(w.st)) {
        ConnectionEvent tick(K::WaitTick);
        tick.input = w.enabled;
        tick.guest = !w.account;
        window.Dispatch(w, tick, w.enabled ? "poll" : "poll (the window disabled)");
    }

    // The rest of the system. The tray's menu while its icon is shown, one
    // at a time: over the open window it stays open while the results and
    // timers run inside it; over a box it is walked as chosen at once
    // (退出程序; its other choices change nothing the walk looks at).
    if (w.tray && !posted && w.depth == 0) {
        World next = w;
        if (Window::Push(next, Box::TrayMenu)) keep("tray: menu opened", next);
    } else if (w.tray && !posted && !MenuOpen(w) && !(kAnswersCheckClosing && IsLeaving(w.st))) {
        World next = w;
        next.exitAsk = true;
        window.Dispatch(next, Event(K::ExitAsked), kTrayExit);
    }
    if (kTray == TrayReadd::AfterRemove && !w.tray) {
        World next = w;
        next.tray = true;
        keep("the shell restarted (TaskbarCreated)", next);
    }
    if (w.signedIn && !loginOpen) {
        World next = w;
        next.asked = next.forcedAsk = true;
        ConnectionEvent forced(K::ForcedLogout);
        forced.text = kText;
        window.Dispatch(next, forced, "a worker's sign-in rejected");
    }
    if (w.program) {
        World next = w;
        next.program = false;
        keep(kProgramEnded, next);
    }
    window.Dispatch(w, Event(K::SessionEnding), kSessionEnds);
}

// Events a settled world may not need to be reached by.
bool Helps(const Label& label)
{
    return label.text == kSessionEnds || label.text == kProgramEnded || label.text == kTrayExit ||
           label.text == kLoginClosed;
}

// Settled: quiet with every ask answered, or the window closed (which only
// an ask of the user or the session's end does, as Rest checks).
bool Settled(const World& w)
{
    if (w.closed) return true;
    // What the window let go of has run to its end too.
    if (w.turnHeld) return false;
    return Quiet(w) && !(w.workers & ~kCoreWatch);
}

// How each world was first reached: the world before it and the event.
struct Nodes {
    std::vector<uint32_t> parent;
    std::vector<uint16_t> label;
};

TEST(ConnectionWorlds, EveryReachableWorldKeepsWhatAUserMustNeverSee)
{
    {
        World probe;
        Bits bits;
        Fields(probe, [&](unsigned& v, int width) { bits.Put(v, width); });
        ASSERT_LE(bits.used(), 128) << "a world no longer fits two words";
    }
    std::vector<Packed> worlds;
    Nodes nodes;
    WorldIds seen(worlds, kMaxWorlds);
    std::vector<std::string> labels;
    std::map<std::pair<const char*, unsigned>, uint32_t> labelIds;
    auto labelId = [&](const Label& label) {
        const auto key = std::make_pair(label.text, label.marks);
        auto it = labelIds.find(key);
        if (it != labelIds.end()) return it->second;
        // The worlds keep their label's id in 16 bits.
        if (labels.size() > UINT16_MAX) std::abort();
        labels.push_back(label.Words());
        return labelIds[key] = static_cast<uint32_t>(labels.size() - 1);
    };
    // Successors by allowed edges, for the dead-end search: each world's
    // others, once each, one after the other in the worlds' order, and how
    // many they are.
    std::vector<uint32_t> edges;
    std::vector<uint8_t> edgeCount;
    // The first (shortest) failure of each kind, by what ended it.
    std::map<std::string, std::pair<uint32_t, uint32_t>> failures;

    // Room for the whole budget (reserving touches no memory yet), so that
    // growing copies nothing.
    worlds.reserve(kMaxWorlds);
    nodes.parent.reserve(kMaxWorlds);
    nodes.label.reserve(kMaxWorlds);
    edgeCount.reserve(kMaxWorlds);
    edges.reserve(kMaxEdges);
    const uint32_t none = UINT32_MAX;
    worlds.push_back(Pack(World()));
    nodes.parent.push_back(none);
    nodes.label.push_back(0);
    seen.Insert(worlds[0], 0);
    auto path = [&](uint32_t at, uint32_t last) {
        std::vector<std::string> steps;
        if (last != none) steps.push_back(labels[last]);
        for (; at != 0 && at != none; at = nodes.parent[at]) steps.push_back(labels[nodes.label[at]]);
        std::string text;
        for (size_t i = steps.size(); i-- > 0;) text += "\n    " + steps[i];
        return text;
    };

    // Per world: cut short by the bound (or a failure), so what follows it
    // is not all known and it is no way out, only a way through; settled.
    const uint8_t kCut = 1;
    const uint8_t kSettled = 2;
    std::vector<uint8_t> marks;
    marks.reserve(kMaxWorlds);
    bool outgrown = false;
    // The successors of a batch of worlds are worked out side by side, each
    // thread taking every n-th world; they are then taken in the worlds'
    // order, so the walk is the same as one world after the other.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    struct Share {
        std::vector<Outcome> outcomes;
        // Per world: where its outcomes end, and its marks.
        std::vector<size_t> ends;
        std::vector<uint8_t> marks;
    };
    std::vector<Share> shares(threads);
    std::vector<uint32_t> successors;
    const uint32_t kBatch = 1u << 16;
    for (uint32_t from = 0; from < worlds.size();) {
        const uint32_t to = static_cast<uint32_t>(std::min<size_t>(worlds.size(), from + kBatch));
        auto expand = [&](unsigned k) {
            Share& share = shares[k];
            share.outcomes.clear();
            share.ends.clear();
            share.marks.clear();
            std::vector<Outcome> outcomes;
            for (uint32_t at = from + k; at < to; at += threads) {
                const World w = Unpack(worlds[at]);
                Window::cut = false;
                if (w.closed)
                    outcomes.clear();
                else
                    Successors(w, outcomes);
                share.outcomes.insert(share.outcomes.end(), outcomes.begin(), outcomes.end());
                share.ends.push_back(share.outcomes.size());
                share.marks.push_back((Window::cut ? kCut : 0) | (Settled(w) ? kSettled : 0));
            }
        };
        std::vector<std::thread> pool;
        for (unsigned k = 1; k < threads; ++k) pool.emplace_back(expand, k);
        expand(0);
        for (std::thread& thread : pool) thread.join();
        for (uint32_t at = from; at < to && !outgrown; ++at) {
            const Share& share = shares[(at - from) % threads];
            const size_t index = (at - from) / threads;
            marks.push_back(share.marks[index]);
            successors.clear();
            for (size_t o = index ? share.ends[index - 1] : 0; o < share.ends[index]; ++o) {
                const Outcome& next = share.outcomes[o];
                if (next.fault) {
                    // Reported as it is; the world is not walked on from there.
                    marks[at] |= kCut;
                    const std::string kind = std::string(next.fault) + ", after \"" + next.label.Words() + "\"";
                    if (!failures.count(kind)) failures[kind] = std::make_pair(at, labelId(next.label));
                    continue;
                }
                if (worlds.size() == kMaxWorlds || edges.size() + successors.size() == kMaxEdges) {
                    // Stopped at once, with what it has found.
                    outgrown = true;
                    failures["the walk outgrew its budget of " + std::to_string(kMaxWorlds) + " worlds and " +
                             std::to_string(kMaxEdges) + " edges, at"] = std::make_pair(at, labelId(next.label));
                    break;
                }
                const std::pair<uint32_t, bool> id = seen.Insert(next.world, static_cast<uint32_t>(worlds.size()));
                if (id.second) {
                    worlds.push_back(next.world);
                    nodes.parent.push_back(at);
                    nodes.label.push_back(static_cast<uint16_t>(labelId(next.label)));
                }
                // A way back to the same world leads nowhere new.
                if (!Helps(next.label) && id.first != at) successors.push_back(id.first);
            }
            std::sort(successors.begin(), successors.end());
            successors.erase(std::unique(successors.begin(), successors.end()), successors.end());
            ASSERT_LE(successors.size(), 255u) << "a world's successors no longer fit their count";
            edgeCount.push_back(static_cast<uint8_t>(successors.size()));
            edges.insert(edges.end(), successors.begin(), successors.end());
        }
        if (outgrown) break;
        from = to;
    }
    if (outgrown) {
        std::printf("stopped after %zu worlds and %zu edges\n", worlds.size(), edges.size());
        for (const auto& failure : failures)
            ADD_FAILURE() << failure.first << ":" << path(failure.second.first, failure.second.second);
        return;
    }
    seen.Release();

    // No dead end: a settled world is reached from every world that was not
    // cut short, through worlds whose successors are known or not. Swept
    // backwards and forwards over the successors until nothing changes (each
    // sweep carries the news along every edge that goes its way).
    std::vector<char> reaches(worlds.size(), 0);
    size_t cuts = 0;
    for (size_t i = 0; i < worlds.size(); ++i) {
        reaches[i] = (marks[i] & kSettled) != 0;
        cuts += (marks[i] & kCut) != 0;
    }
    const size_t edgeTotal = edges.size();
    int sweeps = 0;
    for (bool changed = true; changed; ++sweeps) {
        changed = false;
        const bool backwards = sweeps % 2 == 0;
        size_t e = backwards ? edges.size() : 0;
        for (size_t k = 0; k < worlds.size(); ++k) {
            const size_t i = backwards ? worlds.size() - 1 - k : k;
            const size_t first = backwards ? e - edgeCount[i] : e;
            e = backwards ? first : e + edgeCount[i];
            if (reaches[i]) continue;
            for (size_t x = first; x < first + edgeCount[i]; ++x) {
                if (!reaches[edges[x]]) continue;
                reaches[i] = 1;
                changed = true;
                break;
            }
        }
    }
    std::vector<uint32_t>().swap(edges);
    std::vector<uint8_t>().swap(edgeCount);
    size_t unknown = 0;
    for (uint32_t i = 0; i < worlds.size(); ++i) {
        if (reaches[i]) continue;
        if (marks[i] & kCut) {
            ++unknown;
            continue;
        }
        if (!failures.count("a world from which nothing settles"))
            failures["a world from which nothing settles"] = std::make_pair(i, none);
    }
    std::vector<char>().swap(reaches);
    std::vector<uint8_t>().swap(marks);

    // What the bound may hide: the connection states, and the worlds with
    // their boxes left out (worked out in place: the worlds are not needed
    // any more).
    std::set<uint64_t> states;
    for (const Packed& world : worlds) states.insert(world.a & ((1ull << kStateBits) - 1));
    const size_t walked = worlds.size();
    for (Packed& world : worlds) {
        World w = Unpack(world);
        for (OpenBox& box : w.boxes) box = OpenBox();
        w.depth = 0;
        w.enabled = true;
        world = Pack(w);
    }
    std::sort(worlds.begin(), worlds.end(),
              [](const Packed& x, const Packed& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    const size_t boxless = static_cast<size_t>(std::unique(worlds.begin(), worlds.end()) - worlds.begin());
    std::vector<Packed>().swap(worlds);
    std::printf("walked %zu worlds (%zu cut short by the bound of %d boxes or a failure), %zu without their boxes, "
                "%zu connection states, %zu edges (%d sweeps)\n",
                walked, cuts, kMaxBoxes, boxless, states.size(), edgeTotal, sweeps);
    std::printf("%zu worlds cut short reach no settled world by what is known of them\n", unknown);

    for (const auto& failure : failures)
        ADD_FAILURE() << failure.first << ":" << path(failure.second.first, failure.second.second);
}

}  // namespace
