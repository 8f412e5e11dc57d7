// The connection and session state's one table, through its step alone:
// every (state, event) pair of the states below. A pair the table does not
// list leaves the state as it was and does nothing; a pair whose step starts
// a worker also says what happens when that worker cannot be started.
// States and effects are written as words (Name, Describe), so each row reads
// as what follows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/windows/ConnectionState.h"

namespace {

// The text carried by the test's events, so that Name and Describe can shorten it to the word
// text. A step that loses it leaves that word out and one that alters it gives ?text, and either
// way the comparison with the expected words fails.
const wchar_t kText[] = L"登录已失效，请重新登录";

// Ties an event to the spelling kTable uses for it. The walk finds a row by comparing these
// strings, so they must match to the letter. One kind of event appears under several names where
// its flags decide the outcome, as with the three ConnectFailed entries.
struct NamedEvent {
    const char* name;
    ConnectionEvent event;
};

// Builds an event from its kind, with flags and texts left as the constructor sets them. Events()
// counts on the flags starting unset: CoreEnded(stale) is the plain event, taken before current is
// turned on.
ConnectionEvent Make(ConnectionEventKind kind)
{
    return ConnectionEvent(kind);
}

// Lists the events that each state is tried with. Several entries come from one variable that is
// changed between two calls of add, so the order of these lines decides which flags an entry
// carries; moving an add past an assignment changes what its name stands for.
std::vector<NamedEvent> Events()
{
    typedef ConnectionEventKind K;
    std::vector<NamedEvent> out;
    // The event is taken by value, so an entry keeps the flags it had at the call even though the
    // caller goes on changing the same variable afterwards.
    auto add = [&](const char* name, ConnectionEvent e) { out.push_back(NamedEvent{name, e}); };
    add("StartClicked", Make(K::StartClicked));
    add("LineChecked", Make(K::LineChecked));
    add("ConnectSucceeded", Make(K::ConnectSucceeded));
    // The three failures share the text and differ in one flag. With the connection still open,
    // the proxy must be cleared and a worker runs after the failure; with a rejected sign-in, no
    // message box appears and the text goes on with action=PostForcedLogout instead.
    ConnectionEvent failed = Make(K::ConnectFailed);
    failed.text = kText;
    add("ConnectFailed", failed);
    failed.connectionOpen = true;
    add("ConnectFailed(open)", failed);
    // Turned off again before rejected is set, so the third failure carries that flag alone. Left
    // on, the entry would be both open and rejected, a combination no row describes.
    failed.connectionOpen = false;
    failed.rejected = true;
    add("ConnectFailed(rejected)", failed);
    add("RingTurned", Make(K::RingTurned));
    // Without current, the end belongs to a tunnel program the state no longer follows. No row
    // lists CoreEnded(stale), so the walk requires it to change nothing in each state, Connected
    // included, while the entry with current set takes the tunnel down.
    ConnectionEvent ended = Make(K::CoreEnded);
    add("CoreEnded(stale)", ended);
    ended.current = true;
    add("CoreEnded", ended);
    // The text shows which disconnections tell the user about themselves: after Disconnecting
    // CoreExited the step gives box=Message text, while after Disconnecting Stop the same event
    // gives just look=RingFinishing.
    ConnectionEvent reported = Make(K::DisconnectReported);
    reported.text = kText;
    add("DisconnectReported", reported);
    add("BackgroundDone", Make(K::BackgroundDone));
    add("LineSwitched", Make(K::LineSwitched));
    add("LineKept", Make(K::LineKept));
    add("ExitAsked", Make(K::ExitAsked));
    add("ExitConfirmed", Make(K::ExitConfirmed));
    // Guest decides the question in Idle and Connecting: an account switches at once, a guest
    // first gets box=AskGuestLogout. In Connected the flag makes no difference, as both lead to
    // box=AskLogout.
    ConnectionEvent sw = Make(K::SwitchAccountAsked);
    add("SwitchAccountAsked", sw);
    sw.guest = true;
    add("SwitchAccountAsked(guest)", sw);
    add("LogoutConfirmed", Make(K::LogoutConfirmed));
    ConnectionEvent forced = Make(K::ForcedLogout);
    forced.text = kText;
    add("ForcedLogout", forced);
    add("ForcedLogoutSeen", Make(K::ForcedLogoutSeen));
    // Closing the login window without signing in ends the program (action=Close), while a sign-in
    // leads back to Idle with action=ApplyUser. Outside the login step neither entry has a row, so
    // both do nothing there.
    ConnectionEvent login = Make(K::LoginClosed);
    add("LoginClosed", login);
    login.signedIn = true;
    add("LoginClosed(signedIn)", login);
    add("UpdateAccepted", Make(K::UpdateAccepted));
    // The plain tick stands for a poll that comes while a box is open. It has no row, so whatever
    // waits must stay put until a tick arrives with input set.
    ConnectionEvent tick = Make(K::WaitTick);
    add("WaitTick(box open)", tick);
    tick.input = true;
    add("WaitTick", tick);
    // Input is still set from the entry before, so this is a tick that may act, for a guest. From
    // Idle +switch it gives box=AskGuestLogout, where the tick for an account returns to the login
    // window at once.
    tick.guest = true;
    add("WaitTick(guest)", tick);
    add("SessionEnding", Make(K::SessionEnding));
    return out;
}

// The position of a word is the numeric value of its ConnectionPhase, because Name and Parse cast
// between the two. A new or moved enumerator needs the same change here. The read-back check
// cannot notice a wrong order, since both directions use this one array.
const char* const kPhases[] = {"Idle", "Connecting", "Connected", "Disconnecting", "Closing"};
// Indexed by Teardown, with the empty word for None. Parse tries a word against the phases,
// teardowns, logouts and asks alike, so no word may stand in two of these lists; Exit, +exit and
// confirmed are therefore three different spellings.
const char* const kTeardowns[] = {"", "Stop", "SwitchLine", "CoreExited", "Exit", "Logout", "Update"};
// Indexed by LogoutStep. In the table told is a forced logout whose box is up, waiting is a logout
// held back until the tunnel work ends, and login is the time the login window is open.
const char* const kLogouts[] = {"", "told", "waiting", "login"};
const char* const kAsks[] = {"+switch", "+forced", "+update", "+exit", "+line"};

// A state written as words: the phase, then what is set.
std::string Name(const ConnectionState& s)
{
    // The phase comes first and the other words follow in a fixed order, so that equal states give
    // equal strings. The table's states must be written in the same order: Disconnecting Exit
    // confirmed +line matches, the same words in another order would not.
    std::string out = kPhases[static_cast<int>(s.phase)];
    // The phase is already in place, so a space can go in front of each further word without a
    // check for an empty string.
    auto word = [&](const char* w) { out += std::string(" ") + w; };
    // Default values leave no word behind, which is why a bare Connected also claims that nothing
    // is answered, pending, owed or told. A flag that a step sets by mistake shows up as an extra
    // word and fails the row.
    if (s.answered) word("answered");
    if (s.teardown != Teardown::None) word(kTeardowns[static_cast<int>(s.teardown)]);
    if (s.reported) word("reported");
    if (s.background) word("background");
    if (s.logout != LogoutStep::None) word(kLogouts[static_cast<int>(s.logout)]);
    if (s.exitConfirmed) word("confirmed");
    // Asks come out by rising bit, whatever order they were made in. An exit asked first and an
    // update accepted later still read +update +exit.
    for (int i = 0; i < 5; ++i)
        if (s.pending & (1u << i)) word(kAsks[i]);
    // Written apart from the +forced bit because the two can part: SessionEnding in Connected
    // +switch +forced +update +exit text leads to Closing text, with the asks gone and the text
    // still there. A text other than kText becomes ?text, a word no row contains.
    if (!s.forcedText.empty()) word(s.forcedText == kText ? "text" : "?text");
    // Owed marks a logout confirmed while another way out was already under way. Disconnecting
    // Exit followed by LogoutConfirmed becomes Disconnecting Exit owed, and its report then gives
    // signOut before action=Close.
    if (s.signOutOwed) word("owed");
    return out;
}

// Reverses Name by starting from a default state and setting what each word stands for. A word it
// does not know is skipped without an error, so a misspelt state would pass for a simpler one; the
// table test guards against that by turning the result back into words, while the path tests rely
// on correct spelling.
ConnectionState Parse(const std::string& name)
{
    ConnectionState s;
    size_t start = 0;
    while (start < name.size()) {
        // Cuts the name at single spaces. For Idle told the first search stops at 4 and gives
        // Idle, and the next part starts at 5; the second search finds no space, so the end
        // becomes the length, 9, and the word is told.
        size_t end = name.find(' ', start);
        if (end == std::string::npos) end = name.size();
        const std::string w = name.substr(start, end - start);
        // Steps over the space. After the last word this is one past the length, as in 10 for a
        // name of 9 characters, and the loop condition ends the walk before substr could be given
        // that position.
        start = end + 1;
        // The lists are tried one after another without stopping at a match. That is harmless
        // because the words are distinct, and it lets the words stand in whatever order as far as
        // Parse is concerned.
        for (int i = 0; i < 5; ++i)
            if (w == kPhases[i]) s.phase = static_cast<ConnectionPhase>(i);
        // Starts at 1 because entry 0 is the empty word for None. That value needs no word, as the
        // state begins with it.
        for (int i = 1; i < 7; ++i)
            if (w == kTeardowns[i]) s.teardown = static_cast<Teardown>(i);
        for (int i = 1; i < 4; ++i)
            if (w == kLogouts[i]) s.logout = static_cast<LogoutStep>(i);
        // Adds the bit to those already set instead of replacing them: Connected +line with +exit
        // before it ends with pending 8 + 16 = 24.
        for (int i = 0; i < 5; ++i)
            if (w == kAsks[i]) s.pending |= 1u << i;
        if (w == "answered") s.answered = true;
        if (w == "reported") s.reported = true;
        if (w == "background") s.background = true;
        if (w == "confirmed") s.exitConfirmed = true;
        // Sets the text but not the ask, just as +forced sets the ask but not the text. A state
        // with a forced logout waiting needs both words, as in Idle +forced text.
        if (w == "text") s.forcedText = kText;
        if (w == "owed") s.signOutOwed = true;
    }
    return s;
}

// Indexed by ConnectionWorker in the order of its enumerators, with the empty word for None.
// Unlike the state words these are just written, not read back, so a shifted order shows only as
// rows that fail.
const char* const kWorkers[] = {"",     "Connect", "Stop",   "SwitchLine",   "CoreExited",
                                "Exit", "Logout",  "Update", "AfterFailure", "CoreWatch"};
// Indexed by StartLook. The empty word stands for Unchanged, which Describe leaves out, so a row
// without look= demands that the step leaves the start button's look alone.
const char* const kLooks[] = {"",         "Disconnected",  "Starting", "Connected",
                              "Stopping", "RingFinishing", "RingHeld", "Restarting"};
// Indexed by ConnectionBox. The three Ask boxes are questions the user may decline; ForcedLogout,
// Message and NotStarted tell the user something that has already been decided or has happened.
const char* const kBoxes[] = {"", "AskExit", "AskLogout", "AskGuestLogout", "ForcedLogout", "Message", "NotStarted"};
// Indexed by ConnectionAction. EndTunnel here is the action used when the Windows session ends,
// and is separate from the endTunnel flag that Describe writes for a connect given up; a row that
// mixes up the two spellings fails.
const char* const kActions[] = {
    "",          "CheckLine",        "Close",    "UpdateAndClose", "LaunchUpdater", "ReturnToLogin",
    "ApplyUser", "PostForcedLogout", "EndTunnel"};

// What the window does, as words.
std::string Describe(const ConnectionEffects& e)
{
    // A step without effects must give an empty string, since that is what the walk expects of a
    // pair with no row.
    std::string out;
    // The space goes between words and not in front of the first one, unlike in Name, because no
    // word is certain to be there. Worker and look together give worker=Connect look=Starting.
    auto word = [&](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
    // The words follow the order of these lines, whatever order the window carries the effects out
    // in. Rows have to use the same order, so a connect given up reads look=Disconnected abandon
    // endTunnel action=Close.
    if (e.worker != ConnectionWorker::None) word(std::string("worker=") + kWorkers[static_cast<int>(e.worker)]);
    if (e.look != StartLook::Unchanged) word(std::string("look=") + kLooks[static_cast<int>(e.look)]);
    // The flags are independent of one another and of the worker. A tunnel program's end gives
    // forget and watcherEnded together, while a stop by the start button gives forget alone, as
    // its watcher has not ended yet.
    if (e.watchCore) word("watch");
    if (e.forgetCore) word("forget");
    if (e.watcherEnded) word("watcherEnded");
    if (e.clearProxy) word("clearProxy");
    if (e.abandonConnect) word("abandon");
    if (e.endTunnel) word("endTunnel");
    if (e.enableStart) word("enable");
    // Appears when a line switch cannot start its worker from Connected: the tunnel stays on the
    // old line, so the choice shown has to go back to it.
    if (e.restoreLine) word("restoreLine");
    // Sign-out is a flag beside the action because a logout can end in the updater or in closing
    // instead of the login window. Action=ReturnToLogin comes without it in the table's rows.
    if (e.signOut) word("signOut");
    if (e.action != ConnectionAction::None) word(std::string("action=") + kActions[static_cast<int>(e.action)]);
    if (e.box != ConnectionBox::None) word(std::string("box=") + kBoxes[static_cast<int>(e.box)]);
    // The text belongs to a box or to action=PostForcedLogout. It comes last and without a prefix,
    // so box=Message text means a message that carries the event's own words unchanged.
    if (!e.text.empty()) word(e.text == kText ? "text" : "?text");
    return out;
}

// Each of these is tried with each entry of Events(), so adding a state means adding a row for
// each event that does something in it. Closing has no rows at all, which requires it to ignore
// whatever still arrives. The states with several asks fix which goes first: a tick in Connected
// with switch, forced, update and exit waiting asks about the exit and drops that ask alone.
const char* const kStates[] = {
    "Idle",
    "Idle background",
    "Connecting",
    "Connecting answered",
    "Connected",
    "Disconnecting Stop",
    "Disconnecting Stop reported",
    "Disconnecting SwitchLine",
    "Disconnecting CoreExited",
    "Disconnecting CoreExited reported",
    "Disconnecting Exit",
    "Disconnecting Logout",
    "Disconnecting Update",
    "Closing",
    "Connected told",
    "Idle told",
    "Idle login",
    "Disconnecting CoreExited reported waiting",
    "Idle waiting",
    "Connected confirmed",
    "Connecting +exit",
    "Disconnecting Logout +exit",
    "Idle +switch",
    "Idle +forced text",
    "Connected +switch +forced +update +exit text",
    "Connecting answered +line",
    "Connected +line",
    "Idle +line",
    "Idle told +switch +forced +update +exit text",
    "Disconnecting Exit owed",
    "Disconnecting SwitchLine +update",
    "Idle +update",
    "Disconnecting Logout +update",
};
// One expected step, found by its state and event together. A pair left out is a claim too: the
// state stays and nothing happens. The refused pair describes the same event from the same state
// when its worker does not start. A stop then leaves Connected as it was, but a tunnel program's
// end cannot be undone, so its refusal goes to Idle and ends the tunnel in the same step.
struct Row {
    const char* state;
    const char* event;
    // Names the whole state that results, not just what changed. Whatever should survive the step
    // has to be repeated, as the waiting asks are in the long rows.
    const char* next;
    const char* effects;
    // When the step's worker cannot be started.
    const char* refusedNext = nullptr;
    // Has to be given whenever refusedNext is. The walk tests refusedNext for null and then
    // compares both, so a row with one of them would hand a null pointer to a string comparison.
    const char* refusedEffects = nullptr;
};

// clang-format off
const Row kTable[] = {
    {"Idle", "StartClicked", "Idle", "action=CheckLine"},
    {"Idle", "LineChecked", "Connecting", "worker=Connect look=Starting", "Idle", "box=NotStarted"},
    {"Idle", "BackgroundDone", "Idle", "enable"},
    {"Idle", "ExitAsked", "Closing", "action=Close"},
    {"Idle", "ExitConfirmed", "Closing confirmed", "action=Close"},
    {"Idle", "SwitchAccountAsked", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle", "SwitchAccountAsked(guest)", "Idle", "box=AskGuestLogout"},
    {"Idle", "LogoutConfirmed", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle", "ForcedLogout", "Idle told", "box=ForcedLogout text"},
    {"Idle", "UpdateAccepted", "Idle", "action=LaunchUpdater"},
    {"Idle", "SessionEnding", "Closing", "action=Close"},
    {"Idle background", "BackgroundDone", "Idle", "enable"},
    {"Idle background", "ExitAsked", "Idle background +exit", ""},
    {"Idle background", "ExitConfirmed", "Idle background confirmed +exit", ""},
    {"Idle background", "SwitchAccountAsked", "Idle background +switch", ""},
    {"Idle background", "SwitchAccountAsked(guest)", "Idle background +switch", ""},
    {"Idle background", "ForcedLogout", "Idle background +forced text", ""},
    {"Idle background", "LogoutConfirmed", "Idle background waiting", ""},
    {"Idle background", "UpdateAccepted", "Idle background", "action=LaunchUpdater"},
    {"Idle background", "SessionEnding", "Closing background", "action=Close"},
    {"Connecting", "ConnectSucceeded", "Connecting answered", "worker=CoreWatch look=RingFinishing watch", "Idle", "look=Disconnected forget endTunnel box=NotStarted"},
    {"Connecting", "ConnectFailed", "Idle", "look=Disconnected box=Message text"},
    {"Connecting", "ConnectFailed(open)", "Idle background", "worker=AfterFailure look=Disconnected clearProxy box=Message text", "Idle", "look=Disconnected clearProxy box=Message text"},
    {"Connecting", "ConnectFailed(rejected)", "Idle", "look=Disconnected action=PostForcedLogout text"},
    {"Connecting", "RingTurned", "Connecting", "look=RingHeld"},
    {"Connecting", "ExitAsked", "Closing", "look=Disconnected abandon endTunnel action=Close"},
    {"Connecting", "ExitConfirmed", "Closing confirmed", "look=Disconnected abandon endTunnel action=Close"},
    {"Connecting", "SwitchAccountAsked", "Idle login", "look=Disconnected abandon endTunnel action=ReturnToLogin"},
    {"Connecting", "SwitchAccountAsked(guest)", "Connecting", "box=AskGuestLogout"},
    {"Connecting", "ForcedLogout", "Idle told", "look=Disconnected abandon endTunnel box=ForcedLogout text"},
    {"Connecting", "LogoutConfirmed", "Idle login", "look=Disconnected abandon endTunnel action=ReturnToLogin"},
    {"Connecting", "UpdateAccepted", "Idle", "look=Disconnected abandon endTunnel action=LaunchUpdater"},
    {"Connecting", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Connecting", "LineSwitched", "Connecting +line", ""},
    {"Connecting answered", "ConnectFailed", "Idle", "look=Disconnected box=Message text"},
    {"Connecting answered", "ConnectFailed(open)", "Idle background", "worker=AfterFailure look=Disconnected clearProxy box=Message text", "Idle", "look=Disconnected clearProxy box=Message text"},
    {"Connecting answered", "ConnectFailed(rejected)", "Idle", "look=Disconnected action=PostForcedLogout text"},
    {"Connecting answered", "RingTurned", "Connected", "look=Connected"},
    {"Connecting answered", "CoreEnded", "Disconnecting CoreExited", "worker=CoreExited look=Stopping forget watcherEnded", "Idle", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connecting answered", "ExitAsked", "Connecting answered +exit", ""},
    {"Connecting answered", "ExitConfirmed", "Connecting answered confirmed +exit", ""},
    {"Connecting answered", "LineSwitched", "Connecting answered +line", ""},
    {"Connecting answered", "SwitchAccountAsked", "Connecting answered +switch", ""},
    {"Connecting answered", "SwitchAccountAsked(guest)", "Connecting answered +switch", ""},
    {"Connecting answered", "ForcedLogout", "Connecting answered +forced text", ""},
    {"Connecting answered", "LogoutConfirmed", "Connecting answered waiting", ""},
    {"Connecting answered", "UpdateAccepted", "Connecting answered +update", ""},
    {"Connecting answered", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Connected", "StartClicked", "Disconnecting Stop", "worker=Stop look=Stopping forget", "Connected", "box=NotStarted"},
    {"Connected", "CoreEnded", "Disconnecting CoreExited", "worker=CoreExited look=Stopping forget watcherEnded", "Idle", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connected", "LineSwitched", "Disconnecting SwitchLine", "worker=SwitchLine look=Stopping forget", "Connected", "restoreLine box=NotStarted"},
    {"Connected", "ExitAsked", "Connected", "box=AskExit"},
    {"Connected", "ExitConfirmed", "Disconnecting Exit confirmed", "worker=Exit forget", "Connected", "box=NotStarted"},
    {"Connected", "SwitchAccountAsked", "Connected", "box=AskLogout"},
    {"Connected", "SwitchAccountAsked(guest)", "Connected", "box=AskLogout"},
    {"Connected", "LogoutConfirmed", "Disconnecting Logout", "worker=Logout forget", "Connected", "box=NotStarted"},
    {"Connected", "ForcedLogout", "Connected told", "box=ForcedLogout text"},
    {"Connected", "UpdateAccepted", "Disconnecting Update", "worker=Update forget", "Connected", "box=NotStarted"},
    {"Connected", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting Stop", "RingTurned", "Disconnecting Stop", "look=RingHeld"},
    {"Disconnecting Stop", "DisconnectReported", "Disconnecting Stop reported", "look=RingFinishing"},
    {"Disconnecting Stop", "ExitAsked", "Disconnecting Stop +exit", ""},
    {"Disconnecting Stop", "ExitConfirmed", "Disconnecting Stop confirmed +exit", ""},
    {"Disconnecting Stop", "LineSwitched", "Disconnecting Stop +line", ""},
    {"Disconnecting Stop", "SwitchAccountAsked", "Disconnecting Stop +switch", ""},
    {"Disconnecting Stop", "SwitchAccountAsked(guest)", "Disconnecting Stop +switch", ""},
    {"Disconnecting Stop", "ForcedLogout", "Disconnecting Stop +forced text", ""},
    {"Disconnecting Stop", "LogoutConfirmed", "Disconnecting Stop waiting", ""},
    {"Disconnecting Stop", "UpdateAccepted", "Disconnecting Stop +update", ""},
    {"Disconnecting Stop", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting Stop reported", "RingTurned", "Idle", "look=Disconnected"},
    {"Disconnecting Stop reported", "ExitAsked", "Disconnecting Stop reported +exit", ""},
    {"Disconnecting Stop reported", "ExitConfirmed", "Disconnecting Stop reported confirmed +exit", ""},
    {"Disconnecting Stop reported", "SwitchAccountAsked", "Disconnecting Stop reported +switch", ""},
    {"Disconnecting Stop reported", "SwitchAccountAsked(guest)", "Disconnecting Stop reported +switch", ""},
    {"Disconnecting Stop reported", "ForcedLogout", "Disconnecting Stop reported +forced text", ""},
    {"Disconnecting Stop reported", "LogoutConfirmed", "Disconnecting Stop reported waiting", ""},
    {"Disconnecting Stop reported", "UpdateAccepted", "Disconnecting Stop reported", "action=LaunchUpdater"},
    {"Disconnecting Stop reported", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting SwitchLine", "RingTurned", "Disconnecting SwitchLine", "look=RingHeld"},
    {"Disconnecting SwitchLine", "DisconnectReported", "Connecting", "worker=Connect look=Restarting", "Idle", "look=Disconnected box=NotStarted"},
    {"Disconnecting SwitchLine", "ExitAsked", "Disconnecting SwitchLine +exit", ""},
    {"Disconnecting SwitchLine", "ExitConfirmed", "Disconnecting SwitchLine confirmed +exit", ""},
    {"Disconnecting SwitchLine", "SwitchAccountAsked", "Disconnecting SwitchLine +switch", ""},
    {"Disconnecting SwitchLine", "SwitchAccountAsked(guest)", "Disconnecting SwitchLine +switch", ""},
    {"Disconnecting SwitchLine", "ForcedLogout", "Disconnecting SwitchLine +forced text", ""},
    {"Disconnecting SwitchLine", "LogoutConfirmed", "Disconnecting SwitchLine waiting", ""},
    {"Disconnecting SwitchLine", "UpdateAccepted", "Disconnecting SwitchLine +update", ""},
    {"Disconnecting SwitchLine", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting CoreExited", "RingTurned", "Disconnecting CoreExited", "look=RingHeld"},
    {"Disconnecting CoreExited", "DisconnectReported", "Disconnecting CoreExited reported", "look=RingFinishing box=Message text"},
    {"Disconnecting CoreExited", "ExitAsked", "Disconnecting CoreExited +exit", ""},
    {"Disconnecting CoreExited", "ExitConfirmed", "Disconnecting CoreExited confirmed +exit", ""},
    {"Disconnecting CoreExited", "LineSwitched", "Disconnecting CoreExited +line", ""},
    {"Disconnecting CoreExited", "SwitchAccountAsked", "Disconnecting CoreExited +switch", ""},
    {"Disconnecting CoreExited", "SwitchAccountAsked(guest)", "Disconnecting CoreExited +switch", ""},
    {"Disconnecting CoreExited", "ForcedLogout", "Disconnecting CoreExited +forced text", ""},
    {"Disconnecting CoreExited", "LogoutConfirmed", "Disconnecting CoreExited waiting", ""},
    {"Disconnecting CoreExited", "UpdateAccepted", "Disconnecting CoreExited +update", ""},
    {"Disconnecting CoreExited", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting CoreExited reported", "RingTurned", "Idle", "look=Disconnected"},
    {"Disconnecting CoreExited reported", "ExitAsked", "Disconnecting CoreExited reported +exit", ""},
    {"Disconnecting CoreExited reported", "ExitConfirmed", "Disconnecting CoreExited reported confirmed +exit", ""},
    {"Disconnecting CoreExited reported", "SwitchAccountAsked", "Disconnecting CoreExited reported +switch", ""},
    {"Disconnecting CoreExited reported", "SwitchAccountAsked(guest)", "Disconnecting CoreExited reported +switch", ""},
    {"Disconnecting CoreExited reported", "ForcedLogout", "Disconnecting CoreExited reported +forced text", ""},
    {"Disconnecting CoreExited reported", "LogoutConfirmed", "Disconnecting CoreExited reported waiting", ""},
    {"Disconnecting CoreExited reported", "UpdateAccepted", "Disconnecting CoreExited reported", "action=LaunchUpdater"},
    {"Disconnecting CoreExited reported", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting Exit", "DisconnectReported", "Closing", "action=Close"},
    {"Disconnecting Exit", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting Exit", "LogoutConfirmed", "Disconnecting Exit owed", ""},
    {"Disconnecting Exit", "LineSwitched", "Disconnecting Exit +line", ""},
    {"Disconnecting Logout", "DisconnectReported", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Disconnecting Logout", "ExitAsked", "Disconnecting Logout +exit", ""},
    {"Disconnecting Logout", "ExitConfirmed", "Disconnecting Logout confirmed +exit", ""},
    {"Disconnecting Logout", "UpdateAccepted", "Disconnecting Logout +update", ""},
    {"Disconnecting Logout", "SessionEnding", "Closing", "signOut action=EndTunnel"},
    {"Disconnecting Logout", "LineSwitched", "Disconnecting Logout +line", ""},
    {"Disconnecting Update", "DisconnectReported", "Closing", "action=UpdateAndClose"},
    {"Disconnecting Update", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Disconnecting Update", "LogoutConfirmed", "Disconnecting Update owed", ""},
    {"Disconnecting Update", "LineSwitched", "Disconnecting Update +line", ""},
    {"Connected told", "CoreEnded", "Disconnecting CoreExited told", "worker=CoreExited look=Stopping forget watcherEnded", "Idle told", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connected told", "ExitAsked", "Connected told", "box=AskExit"},
    {"Connected told", "ExitConfirmed", "Disconnecting Exit told confirmed", "worker=Exit forget", "Connected told", "box=NotStarted"},
    {"Connected told", "ForcedLogoutSeen", "Disconnecting Logout", "worker=Logout forget", "Connected", "box=NotStarted"},
    {"Connected told", "UpdateAccepted", "Disconnecting Update told", "worker=Update forget", "Connected told", "box=NotStarted"},
    {"Connected told", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Connected told", "LogoutConfirmed", "Connected told owed", ""},
    {"Connected told", "LineSwitched", "Connected told +line", ""},
    {"Idle told", "BackgroundDone", "Idle told", "enable"},
    {"Idle told", "ExitAsked", "Closing told", "action=Close"},
    {"Idle told", "ExitConfirmed", "Closing told confirmed", "action=Close"},
    {"Idle told", "ForcedLogoutSeen", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle told", "UpdateAccepted", "Idle told", "action=LaunchUpdater"},
    {"Idle told", "SessionEnding", "Closing", "action=Close"},
    {"Idle told", "LogoutConfirmed", "Idle told owed", ""},
    {"Idle login", "BackgroundDone", "Idle login", "enable"},
    {"Idle login", "ExitAsked", "Closing login", "action=Close"},
    {"Idle login", "ExitConfirmed", "Closing login confirmed", "action=Close"},
    {"Idle login", "LoginClosed", "Closing", "action=Close"},
    {"Idle login", "LoginClosed(signedIn)", "Idle", "action=ApplyUser"},
    {"Idle login", "UpdateAccepted", "Idle login", "action=LaunchUpdater"},
    {"Idle login", "SessionEnding", "Closing", "action=Close"},
    {"Disconnecting CoreExited reported waiting", "RingTurned", "Idle waiting", "look=Disconnected"},
    {"Disconnecting CoreExited reported waiting", "ExitAsked", "Disconnecting CoreExited reported waiting +exit", ""},
    {"Disconnecting CoreExited reported waiting", "ExitConfirmed", "Disconnecting CoreExited reported waiting confirmed +exit", ""},
    {"Disconnecting CoreExited reported waiting", "UpdateAccepted", "Disconnecting CoreExited reported waiting", "action=LaunchUpdater"},
    {"Disconnecting CoreExited reported waiting", "SessionEnding", "Closing", "signOut action=EndTunnel"},
    {"Idle waiting", "BackgroundDone", "Idle waiting", "enable"},
    {"Idle waiting", "ExitAsked", "Closing waiting", "signOut action=Close"},
    {"Idle waiting", "ExitConfirmed", "Closing waiting confirmed", "signOut action=Close"},
    {"Idle waiting", "UpdateAccepted", "Idle waiting", "action=LaunchUpdater"},
    {"Idle waiting", "WaitTick", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle waiting", "WaitTick(guest)", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle waiting", "SessionEnding", "Closing", "signOut action=Close"},
    {"Connected confirmed", "StartClicked", "Disconnecting Stop confirmed", "worker=Stop look=Stopping forget", "Connected confirmed", "box=NotStarted"},
    {"Connected confirmed", "CoreEnded", "Disconnecting CoreExited confirmed", "worker=CoreExited look=Stopping forget watcherEnded", "Idle confirmed", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connected confirmed", "LineSwitched", "Disconnecting SwitchLine confirmed", "worker=SwitchLine look=Stopping forget", "Connected confirmed", "restoreLine box=NotStarted"},
    {"Connected confirmed", "ExitAsked", "Disconnecting Exit confirmed", "worker=Exit forget", "Connected", "box=NotStarted"},
    {"Connected confirmed", "ExitConfirmed", "Disconnecting Exit confirmed", "worker=Exit forget", "Connected", "box=NotStarted"},
    {"Connected confirmed", "SwitchAccountAsked", "Connected confirmed", "box=AskLogout"},
    {"Connected confirmed", "SwitchAccountAsked(guest)", "Connected confirmed", "box=AskLogout"},
    {"Connected confirmed", "LogoutConfirmed", "Disconnecting Logout confirmed", "worker=Logout forget", "Connected confirmed", "box=NotStarted"},
    {"Connected confirmed", "ForcedLogout", "Connected told confirmed", "box=ForcedLogout text"},
    {"Connected confirmed", "UpdateAccepted", "Disconnecting Update confirmed", "worker=Update forget", "Connected confirmed", "box=NotStarted"},
    {"Connected confirmed", "SessionEnding", "Closing confirmed", "action=EndTunnel"},
    {"Connecting +exit", "ConnectSucceeded", "Connecting answered +exit", "worker=CoreWatch look=RingFinishing watch", "Idle +exit", "look=Disconnected forget endTunnel box=NotStarted"},
    {"Connecting +exit", "ConnectFailed", "Idle +exit", "look=Disconnected box=Message text"},
    {"Connecting +exit", "ConnectFailed(open)", "Idle background +exit", "worker=AfterFailure look=Disconnected clearProxy box=Message text", "Idle +exit", "look=Disconnected clearProxy box=Message text"},
    {"Connecting +exit", "ConnectFailed(rejected)", "Idle +exit", "look=Disconnected action=PostForcedLogout text"},
    {"Connecting +exit", "RingTurned", "Connecting +exit", "look=RingHeld"},
    {"Connecting +exit", "ExitConfirmed", "Closing confirmed +exit", "look=Disconnected abandon endTunnel action=Close"},
    {"Connecting +exit", "SwitchAccountAsked", "Closing", "look=Disconnected abandon endTunnel signOut action=Close"},
    {"Connecting +exit", "SwitchAccountAsked(guest)", "Connecting +exit", "box=AskGuestLogout"},
    {"Connecting +exit", "ForcedLogout", "Idle told +exit", "look=Disconnected abandon endTunnel box=ForcedLogout text"},
    {"Connecting +exit", "LogoutConfirmed", "Closing", "look=Disconnected abandon endTunnel signOut action=Close"},
    {"Connecting +exit", "UpdateAccepted", "Idle +exit", "look=Disconnected abandon endTunnel action=LaunchUpdater"},
    {"Connecting +exit", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Connecting +exit", "LineSwitched", "Connecting +exit +line", ""},
    {"Connecting +exit", "ExitAsked", "Closing +exit", "look=Disconnected abandon endTunnel action=Close"},
    {"Disconnecting Logout +exit", "DisconnectReported", "Closing", "signOut action=Close"},
    {"Disconnecting Logout +exit", "ExitConfirmed", "Disconnecting Logout confirmed +exit", ""},
    {"Disconnecting Logout +exit", "UpdateAccepted", "Disconnecting Logout +update +exit", ""},
    {"Disconnecting Logout +exit", "SessionEnding", "Closing", "signOut action=EndTunnel"},
    {"Disconnecting Logout +exit", "LineSwitched", "Disconnecting Logout +exit +line", ""},
    {"Idle +switch", "BackgroundDone", "Idle +switch", "enable"},
    {"Idle +switch", "ExitAsked", "Closing +switch", "action=Close"},
    {"Idle +switch", "ExitConfirmed", "Closing confirmed +switch", "action=Close"},
    {"Idle +switch", "SwitchAccountAsked", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +switch", "SwitchAccountAsked(guest)", "Idle", "box=AskGuestLogout"},
    {"Idle +switch", "LogoutConfirmed", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +switch", "ForcedLogout", "Idle told +switch", "box=ForcedLogout text"},
    {"Idle +switch", "UpdateAccepted", "Idle +switch", "action=LaunchUpdater"},
    {"Idle +switch", "WaitTick", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +switch", "WaitTick(guest)", "Idle", "box=AskGuestLogout"},
    {"Idle +switch", "SessionEnding", "Closing", "action=Close"},
    {"Idle +forced text", "BackgroundDone", "Idle +forced text", "enable"},
    {"Idle +forced text", "ExitAsked", "Closing +forced text", "action=Close"},
    {"Idle +forced text", "ExitConfirmed", "Closing confirmed +forced text", "action=Close"},
    {"Idle +forced text", "SwitchAccountAsked", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +forced text", "SwitchAccountAsked(guest)", "Idle +forced text", "box=AskGuestLogout"},
    {"Idle +forced text", "LogoutConfirmed", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +forced text", "ForcedLogout", "Idle told", "box=ForcedLogout text"},
    {"Idle +forced text", "UpdateAccepted", "Idle +forced text", "action=LaunchUpdater"},
    {"Idle +forced text", "WaitTick", "Idle told", "box=ForcedLogout text"},
    {"Idle +forced text", "WaitTick(guest)", "Idle told", "box=ForcedLogout text"},
    {"Idle +forced text", "SessionEnding", "Closing text", "action=Close"},
    {"Connected +switch +forced +update +exit text", "StartClicked", "Disconnecting Stop +switch +forced +update +exit text", "worker=Stop look=Stopping forget", "Connected +switch +forced +update +exit text", "box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "CoreEnded", "Disconnecting CoreExited +switch +forced +update +exit text", "worker=CoreExited look=Stopping forget watcherEnded", "Idle +switch +forced +update +exit text", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "LineSwitched", "Disconnecting SwitchLine +switch +forced +update +exit text", "worker=SwitchLine look=Stopping forget", "Connected +switch +forced +update +exit text", "restoreLine box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "ExitAsked", "Connected +switch +forced +update text", "box=AskExit"},
    {"Connected +switch +forced +update +exit text", "ExitConfirmed", "Disconnecting Exit confirmed +switch +forced +update +exit text", "worker=Exit forget", "Connected +switch +forced +update text", "box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "SwitchAccountAsked", "Connected +forced +update +exit text", "box=AskLogout"},
    {"Connected +switch +forced +update +exit text", "SwitchAccountAsked(guest)", "Connected +forced +update +exit text", "box=AskLogout"},
    {"Connected +switch +forced +update +exit text", "LogoutConfirmed", "Disconnecting Logout +switch +forced +update +exit text", "worker=Logout forget", "Connected +switch +forced +update +exit text", "box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "ForcedLogout", "Connected told +switch +update +exit", "box=ForcedLogout text"},
    {"Connected +switch +forced +update +exit text", "UpdateAccepted", "Disconnecting Update +switch +forced +exit text", "worker=Update forget", "Connected +switch +forced +exit text", "box=NotStarted"},
    {"Connected +switch +forced +update +exit text", "WaitTick", "Connected +switch +forced +update text", "box=AskExit"},
    {"Connected +switch +forced +update +exit text", "WaitTick(guest)", "Connected +switch +forced +update text", "box=AskExit"},
    {"Connected +switch +forced +update +exit text", "SessionEnding", "Closing text", "action=EndTunnel"},
    {"Connecting answered +line", "ConnectFailed", "Idle +line", "look=Disconnected box=Message text"},
    {"Connecting answered +line", "ConnectFailed(open)", "Idle background +line", "worker=AfterFailure look=Disconnected clearProxy box=Message text", "Idle +line", "look=Disconnected clearProxy box=Message text"},
    {"Connecting answered +line", "ConnectFailed(rejected)", "Idle +line", "look=Disconnected action=PostForcedLogout text"},
    {"Connecting answered +line", "RingTurned", "Connected +line", "look=Connected"},
    {"Connecting answered +line", "CoreEnded", "Disconnecting CoreExited +line", "worker=CoreExited look=Stopping forget watcherEnded", "Idle +line", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connecting answered +line", "ExitAsked", "Connecting answered +exit +line", ""},
    {"Connecting answered +line", "ExitConfirmed", "Connecting answered confirmed +exit +line", ""},
    {"Connecting answered +line", "SwitchAccountAsked", "Connecting answered +switch +line", ""},
    {"Connecting answered +line", "SwitchAccountAsked(guest)", "Connecting answered +switch +line", ""},
    {"Connecting answered +line", "LogoutConfirmed", "Connecting answered waiting +line", ""},
    {"Connecting answered +line", "ForcedLogout", "Connecting answered +forced +line text", ""},
    {"Connecting answered +line", "UpdateAccepted", "Connecting answered +update +line", ""},
    {"Connecting answered +line", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Connecting answered +line", "LineKept", "Connecting answered", ""},
    {"Connected +line", "StartClicked", "Disconnecting Stop +line", "worker=Stop look=Stopping forget", "Connected +line", "box=NotStarted"},
    {"Connected +line", "CoreEnded", "Disconnecting CoreExited +line", "worker=CoreExited look=Stopping forget watcherEnded", "Idle +line", "look=Disconnected forget watcherEnded endTunnel box=NotStarted"},
    {"Connected +line", "LineSwitched", "Disconnecting SwitchLine", "worker=SwitchLine look=Stopping forget", "Connected", "restoreLine box=NotStarted"},
    {"Connected +line", "LineKept", "Connected", ""},
    {"Connected +line", "ExitAsked", "Connected +line", "box=AskExit"},
    {"Connected +line", "ExitConfirmed", "Disconnecting Exit confirmed +line", "worker=Exit forget", "Connected +line", "box=NotStarted"},
    {"Connected +line", "SwitchAccountAsked", "Connected +line", "box=AskLogout"},
    {"Connected +line", "SwitchAccountAsked(guest)", "Connected +line", "box=AskLogout"},
    {"Connected +line", "LogoutConfirmed", "Disconnecting Logout +line", "worker=Logout forget", "Connected +line", "box=NotStarted"},
    {"Connected +line", "ForcedLogout", "Connected told +line", "box=ForcedLogout text"},
    {"Connected +line", "UpdateAccepted", "Disconnecting Update +line", "worker=Update forget", "Connected +line", "box=NotStarted"},
    {"Connected +line", "WaitTick", "Disconnecting SwitchLine", "worker=SwitchLine look=Stopping forget", "Connected", "restoreLine box=NotStarted"},
    {"Connected +line", "WaitTick(guest)", "Disconnecting SwitchLine", "worker=SwitchLine look=Stopping forget", "Connected", "restoreLine box=NotStarted"},
    {"Connected +line", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Idle +line", "StartClicked", "Idle +line", "action=CheckLine"},
    {"Idle +line", "LineChecked", "Connecting", "worker=Connect look=Starting", "Idle +line", "box=NotStarted"},
    {"Idle +line", "BackgroundDone", "Idle +line", "enable"},
    {"Idle +line", "ExitAsked", "Closing +line", "action=Close"},
    {"Idle +line", "ExitConfirmed", "Closing confirmed +line", "action=Close"},
    {"Idle +line", "SwitchAccountAsked", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +line", "SwitchAccountAsked(guest)", "Idle +line", "box=AskGuestLogout"},
    {"Idle +line", "LogoutConfirmed", "Idle login", "look=Disconnected action=ReturnToLogin"},
    {"Idle +line", "ForcedLogout", "Idle told +line", "box=ForcedLogout text"},
    {"Idle +line", "UpdateAccepted", "Idle +line", "action=LaunchUpdater"},
    {"Idle +line", "WaitTick", "Idle", ""},
    {"Idle +line", "WaitTick(guest)", "Idle", ""},
    {"Idle +line", "SessionEnding", "Closing", "action=Close"},
    {"Idle +line", "LineKept", "Idle", ""},
    {"Idle told +switch +forced +update +exit text", "BackgroundDone", "Idle told +switch +forced +update +exit text", "enable"},
    {"Idle told +switch +forced +update +exit text", "ExitAsked", "Closing told +switch +forced +exit text", "action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "ExitConfirmed", "Closing told confirmed +switch +forced +exit text", "action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "ForcedLogoutSeen", "Closing +switch +forced text", "signOut action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "UpdateAccepted", "Closing told +switch +forced +exit text", "action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "WaitTick", "Closing told +switch +forced text", "action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "WaitTick(guest)", "Closing told +switch +forced text", "action=UpdateAndClose"},
    {"Idle told +switch +forced +update +exit text", "SessionEnding", "Closing text", "action=Close"},
    {"Idle told +switch +forced +update +exit text", "LogoutConfirmed", "Idle told +switch +forced +update +exit text owed", ""},
    {"Disconnecting Exit owed", "DisconnectReported", "Closing", "signOut action=Close"},
    {"Disconnecting Exit owed", "SessionEnding", "Closing", "signOut action=EndTunnel"},
    {"Disconnecting Exit owed", "LineSwitched", "Disconnecting Exit +line owed", ""},
    // An update accepted while a line switch took the tunnel down: no
    // reconnect, and the program ends with the updater as from connected.
    {"Disconnecting SwitchLine +update", "RingTurned", "Disconnecting SwitchLine +update", "look=RingHeld"},
    {"Disconnecting SwitchLine +update", "DisconnectReported", "Idle +update", "look=Disconnected"},
    {"Disconnecting SwitchLine +update", "ExitAsked", "Disconnecting SwitchLine +update +exit", ""},
    {"Disconnecting SwitchLine +update", "ExitConfirmed", "Disconnecting SwitchLine confirmed +update +exit", ""},
    {"Disconnecting SwitchLine +update", "SwitchAccountAsked", "Disconnecting SwitchLine +switch +update", ""},
    {"Disconnecting SwitchLine +update", "SwitchAccountAsked(guest)", "Disconnecting SwitchLine +switch +update", ""},
    {"Disconnecting SwitchLine +update", "LogoutConfirmed", "Disconnecting SwitchLine waiting +update", ""},
    {"Disconnecting SwitchLine +update", "ForcedLogout", "Disconnecting SwitchLine +forced +update text", ""},
    {"Disconnecting SwitchLine +update", "SessionEnding", "Closing", "action=EndTunnel"},
    {"Idle +update", "BackgroundDone", "Idle +update", "enable"},
    {"Idle +update", "ExitAsked", "Closing", "action=UpdateAndClose"},
    {"Idle +update", "ExitConfirmed", "Closing confirmed", "action=UpdateAndClose"},
    {"Idle +update", "SwitchAccountAsked", "Closing", "signOut action=UpdateAndClose"},
    {"Idle +update", "SwitchAccountAsked(guest)", "Idle +update", "box=AskGuestLogout"},
    {"Idle +update", "LogoutConfirmed", "Closing", "signOut action=UpdateAndClose"},
    {"Idle +update", "ForcedLogout", "Idle told +update", "box=ForcedLogout text"},
    {"Idle +update", "UpdateAccepted", "Closing", "action=UpdateAndClose"},
    {"Idle +update", "WaitTick", "Closing", "action=UpdateAndClose"},
    {"Idle +update", "WaitTick(guest)", "Closing", "action=UpdateAndClose"},
    {"Idle +update", "SessionEnding", "Closing", "action=Close"},
    // The logout's sign-out happens, then the updater instead of the login
    // window.
    {"Disconnecting Logout +update", "DisconnectReported", "Closing", "signOut action=UpdateAndClose"},
    {"Disconnecting Logout +update", "LineSwitched", "Disconnecting Logout +update +line", ""},
    {"Disconnecting Logout +update", "ExitAsked", "Disconnecting Logout +update +exit", ""},
    {"Disconnecting Logout +update", "ExitConfirmed", "Disconnecting Logout confirmed +update +exit", ""},
    {"Disconnecting Logout +update", "SessionEnding", "Closing", "signOut action=EndTunnel"},
};
// clang-format on

TEST(ConnectionStateTest, EveryStateAndEventGivesTheTablesNextStateAndEffects)
{
    // The rows are checked before a step is taken. A pair given twice would go unseen later,
    // because the search lets the last match win and the earlier row would not be compared with
    // anything.
    std::set<std::pair<std::string, std::string>> listed;
    for (const Row& row : kTable) {
        SCOPED_TRACE(std::string(row.state) + " / " + row.event);
        EXPECT_TRUE(listed.insert(std::make_pair(row.state, row.event)).second) << "listed twice";
        // A row is reached through kStates alone. One whose state is missing there would never be
        // tried, and a wrong expectation in it would pass, so the state must be found in that
        // list.
        bool knownState = false;
        for (const char* state : kStates) knownState = knownState || std::string(state) == row.state;
        EXPECT_TRUE(knownState) << "a state the table does not walk";
    }
    // Built once and used for all states. The events are not changed by the walk, so each state
    // meets the same ones.
    const std::vector<NamedEvent> events = Events();
    for (const char* name : kStates) {
        // Kept const because it is the starting point of both the normal and the refused step.
        // Neither may build on the result of the other or of the event before.
        const ConnectionState state = Parse(name);
        // Catches a misspelt word, which Parse skips, and words in another order than Name's. It
        // is an ASSERT because the later steps would otherwise start from a state that differs
        // from the one named in the messages.
        ASSERT_EQ(name, Name(state)) << "the state's words do not read back";
        for (const NamedEvent& event : events) {
            SCOPED_TRACE(std::string(name) + " / " + event.name);
            // Stays null when no row fits, and null is a valid result: it selects the expectation
            // that the event is ignored.
            const Row* row = nullptr;
            for (const Row& candidate : kTable)
                if (std::string(candidate.state) == name && std::string(candidate.event) == event.name)
                    row = &candidate;
            const ConnectionStep step = StepConnection(state, event.event);
            // Without a row the expected name is the one the walk began with. Closing with
            // ExitAsked must stay Closing, so an event arriving late cannot reopen anything.
            EXPECT_EQ(row ? row->next : name, Name(step.next));
            // Compared apart from the state because a step may do something and stay where it is:
            // Connected with ExitAsked remains Connected and gives box=AskExit.
            EXPECT_EQ(row ? row->effects : "", Describe(step.effects));
            // With no worker nothing can fail to start, so refused columns in the row would be an
            // expectation that is never compared. The check reports them, and the rest of the loop
            // is skipped.
            if (step.effects.worker == ConnectionWorker::None) {
                EXPECT_TRUE(!row || !row->refusedNext) << "no worker, nothing to refuse";
                continue;
            }
            // Also protects the lines below, which read through row. An unlisted pair that starts
            // a worker would otherwise follow a null pointer.
            ASSERT_TRUE(row && row->refusedNext) << "the table says nothing of a refused worker";
            // Starts from the state before the event, not from step.next, since a refused worker
            // means the normal step is not taken over. For Idle with LineChecked, the normal
            // result is Connecting and the refused one is Idle with box=NotStarted.
            const ConnectionStep refused = StepConnectionRefused(state, event.event);
            EXPECT_EQ(row->refusedNext, Name(refused.next));
            EXPECT_EQ(row->refusedEffects, Describe(refused.effects));
            // The answer to a worker that did not start must not ask for another one, or the
            // refusal would itself need a refusal. What is still to be done, such as endTunnel,
            // has to be among the direct effects.
            EXPECT_EQ(ConnectionWorker::None, refused.effects.worker);
        }
    }
}

// What the user sees along a path: each step's effects as words, and the
// state at its end.
struct Seen {
    // The state after the last event. With no events it is the one the walk was given.
    ConnectionState state;
    // One entry for each event in the order given, empty strings included, so effects[i] belongs
    // to events[i]. Tests rely on this when they pick out a single step by its index.
    std::vector<std::string> effects;
};

// Feeds the events through StepConnection one by one, each from the state the one before left.
// Workers count as started throughout, since the refused variant is not used here; a test about a
// refusal walks up to that point and takes the refused step itself.
Seen WalkSeeing(ConnectionState state, const std::vector<ConnectionEvent>& events)
{
    Seen seen;
    for (const ConnectionEvent& event : events) {
        const ConnectionStep step = StepConnection(state, event);
        // Recorded before the state moves on, and also when empty, to keep the indices in line
        // with the events.
        seen.effects.push_back(Describe(step.effects));
        state = step.next;
    }
    seen.state = state;
    return seen;
}

// A few paths through several steps, as the window lives them: each answer
// of a box is an event of its own, so what happened while it was open counts.
ConnectionState Walk(ConnectionState state, const std::vector<ConnectionEvent>& events)
{
    // For tests that care where a path ends and not what was shown on the way. The effects are
    // thrown away, so a box or worker that should not have appeared in between is not noticed
    // here.
    return WalkSeeing(state, events).state;
}

// The events the walks use most: a rejected sign-in's forced logout, and the
// poll's tick with the window taking input.
ConnectionEvent Forced()
{
    // Carries kText so that a forced logout kept for later reads +forced text. Without it the word
    // text would be missing, and the state's name would not match.
    ConnectionEvent forced(ConnectionEventKind::ForcedLogout);
    forced.text = kText;
    return forced;
}

ConnectionEvent InputTick()
{
    // Guest is left unset, so a waiting account switch returns to the login window without the
    // guest's question. Input has to be set, as a tick without it does nothing.
    ConnectionEvent tick(ConnectionEventKind::WaitTick);
    tick.input = true;
    return tick;
}

// Follows a logout that is caught up by the tunnel's own end. Connected becomes Connected told
// with the box, then Disconnecting CoreExited told when the program ends, and the answered box
// turns told into waiting because the disconnection is already running. The logout may go on only
// after the report, the ring and a free window.
TEST(ConnectionStateTest, ARejectedSignInSeenWhileTheTunnelEndsWaitsForItsReportAndTheBoxes)
{
    typedef ConnectionEventKind K;
    ConnectionEvent ended(K::CoreEnded);
    // Needed for the end to count as that of the tunnel in use. Without it the event would be
    // ignored, and the box's answer would start a logout from Connected instead.
    ended.current = true;
    const ConnectionEvent forced = Forced();
    ConnectionState state = Walk(Parse("Connected"), {forced, ended, ConnectionEvent(K::ForcedLogoutSeen)});
    EXPECT_EQ("Disconnecting CoreExited waiting", Name(state));
    const ConnectionEvent tick = InputTick();
    // The result is looked at and dropped, so state is still the one before the tick and the path
    // continues from there.
    EXPECT_EQ("", Describe(StepConnection(state, tick).effects)) << "nothing runs before the report";
    // The report and the ring are both required: the first gives Disconnecting CoreExited reported
    // waiting, and the second reaches Idle waiting. The logout survives both steps.
    state = Walk(state, {ConnectionEvent(K::DisconnectReported), ConnectionEvent(K::RingTurned)});
    EXPECT_EQ("Idle waiting", Name(state));
    // A tick without input, as when the message from the report is still on screen. The same state
    // is tried with both ticks, so input is the one difference between nothing and the login
    // window.
    ConnectionEvent boxOpen(K::WaitTick);
    EXPECT_EQ("", Describe(StepConnection(state, boxOpen).effects)) << "the report's box is answered first";
    EXPECT_EQ("look=Disconnected action=ReturnToLogin", Describe(StepConnection(state, tick).effects));
}

// The exit question is open when the tunnel program ends, so the answer arrives in another state
// than the one that asked. ExitAsked leaves Connected unchanged, the program's end gives
// Disconnecting CoreExited, and the confirmation is then stored as confirmed +exit because the
// disconnection must finish first.
TEST(ConnectionStateTest, AnExitAskedAndConfirmedWhileTheTunnelEndsIsNotAskedAgain)
{
    typedef ConnectionEventKind K;
    ConnectionEvent ended(K::CoreEnded);
    ended.current = true;
    ConnectionState state =
        Walk(Parse("Connected"), {ConnectionEvent(K::ExitAsked), ended, ConnectionEvent(K::ExitConfirmed)});
    EXPECT_EQ("Disconnecting CoreExited confirmed +exit", Name(state));
    // The tunnel's own end is not reported to someone who is leaving.
    EXPECT_EQ("look=RingFinishing", Describe(StepConnection(state, ConnectionEvent(K::DisconnectReported)).effects));
    // Leads through Disconnecting CoreExited reported confirmed +exit to Idle confirmed +exit.
    // Both words have to last until the tick, which is what acts on them.
    state = Walk(state, {ConnectionEvent(K::DisconnectReported), ConnectionEvent(K::RingTurned)});
    const ConnectionEvent tick = InputTick();
    const ConnectionStep step = StepConnection(state, tick);
    // The tick uses up +exit and keeps confirmed. Closing straight away, without box=AskExit,
    // shows that the earlier answer still holds.
    EXPECT_EQ("Closing confirmed", Name(step.next));
    EXPECT_EQ("action=Close", Describe(step.effects));
}

// A connect given up this way can still have an answer on its way. The test sends such late
// answers into the login step, then signs in the next account and checks that nothing is left over
// for it.
TEST(ConnectionStateTest, ASwitchAskedWhileConnectingStopsTheConnectAndLeavesNothingForTheNextAccount)
{
    typedef ConnectionEventKind K;
    // The switch does not wait: the connect stops, the login window opens.
    const ConnectionStep step = StepConnection(Parse("Connecting"), ConnectionEvent(K::SwitchAccountAsked));
    // The phase is already Idle although the connect worker may still be running; abandon and
    // endTunnel deal with that worker, so the state need not wait for it.
    EXPECT_EQ("Idle login", Name(step.next));
    EXPECT_EQ("look=Disconnected abandon endTunnel action=ReturnToLogin", Describe(step.effects));
    // A rejection the connect posted before its stop changes nothing; nor
    // does a success.
    ConnectionEvent rejected(K::ConnectFailed);
    // Sent to a live connect, this would give action=PostForcedLogout with the text. From Idle
    // login it must give nothing, since it concerns the account that has just left.
    rejected.rejected = true;
    rejected.text = kText;
    // Both answers are tried from the same state, one apart from the other, as a connect ends in
    // one of them.
    for (const ConnectionEvent& late : {rejected, ConnectionEvent(K::ConnectSucceeded)}) {
        const ConnectionStep after = StepConnection(step.next, late);
        EXPECT_EQ("Idle login", Name(after.next));
        EXPECT_EQ("", Describe(after.effects));
    }
    ConnectionEvent signedIn(K::LoginClosed);
    signedIn.signedIn = true;
    // The rejection comes before the sign-in here. Had it been kept as an ask, the end would read
    // Idle +forced text, and the new account would be logged out by the next tick.
    const ConnectionState state = Walk(step.next, {rejected, signedIn});
    EXPECT_EQ("Idle", Name(state)) << "nothing of the old account waits for the next one";
    const ConnectionEvent tick = InputTick();
    // Checks by behaviour what the name showed before: even with the window free, no box and no
    // action follows.
    EXPECT_EQ("", Describe(StepConnection(state, tick).effects));
}

// A way out that waits for a line switch's disconnection runs once it has
// reported, instead of a reconnect it would only stop again.
TEST(ConnectionStateTest, AWayOutWaitingForALineSwitchsDisconnectionRunsInsteadOfTheReconnect)
{
    // Each row makes one ask during the switch's disconnection, then the report, then a tick. With
    // no ask the report would give Connecting with worker=Connect look=Restarting; with one it
    // must go to Idle and leave the ask for the tick.
    typedef ConnectionEventKind K;
    const ConnectionEvent tick = InputTick();
    // Waiting is the state right after the report and after is what the next tick does. They are
    // separate because the report itself must run nothing but the change of look; the way out
    // needs a window that takes input.
    const struct {
        const char* ask;
        ConnectionEvent event;
        const char* waiting;
        const char* after;
    } rows[] = {
        {"退出程序", ConnectionEvent(K::ExitAsked), "Idle +exit", "action=Close"},
        {"the account switch", ConnectionEvent(K::SwitchAccountAsked), "Idle +switch",
         "look=Disconnected action=ReturnToLogin"},
        {"a rejected sign-in", Forced(), "Idle +forced text", "box=ForcedLogout text"},
        {"a confirmed logout", ConnectionEvent(K::LogoutConfirmed), "Idle waiting",
         "look=Disconnected action=ReturnToLogin"},
        {"the update", ConnectionEvent(K::UpdateAccepted), "Idle +update", "action=UpdateAndClose"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ask);
        // Starts in the middle of the switch, with no ask yet. The confirmed logout becomes the
        // word waiting in the logout step, while the other four events set a bit in pending.
        const ConnectionState asked = Walk(Parse("Disconnecting SwitchLine"), {row.event});
        const ConnectionStep reported = StepConnection(asked, ConnectionEvent(K::DisconnectReported));
        EXPECT_EQ(row.waiting, Name(reported.next));
        // The exact comparison rules out worker=Connect and also an action that comes too early.
        // No RingTurned is needed on this path, as the report takes the state straight to Idle.
        EXPECT_EQ("look=Disconnected", Describe(reported.effects)) << "no reconnect starts";
        // Steps from reported.next, where the ask is stored. For the update this turns Idle
        // +update into action=UpdateAndClose, so the program ends with the updater.
        EXPECT_EQ(row.after, Describe(StepConnection(reported.next, tick).effects));
    }
}

// A switch cannot start before the state is Connected, so the choice is kept as +line while the
// ring finishes. RingTurned leaves it in place, and the first tick with input starts the switch
// just as LineSwitched would in Connected.
TEST(ConnectionStateTest, ALineConfirmedWhileTheRingFinishesIsSwitchedToOnceConnected)
{
    typedef ConnectionEventKind K;
    // The line page asks as soon as the connect worker has answered.
    ConnectionState state =
        Walk(Parse("Connecting answered"), {ConnectionEvent(K::LineSwitched), ConnectionEvent(K::RingTurned)});
    EXPECT_EQ("Connected +line", Name(state));
    const ConnectionEvent tick = InputTick();
    const ConnectionStep step = StepConnection(state, tick);
    // The ask is cleared in the same step that starts the switch. If +line stayed, the state would
    // still carry it after the reconnect and the next tick would switch again.
    EXPECT_EQ("Disconnecting SwitchLine", Name(step.next));
    EXPECT_EQ("worker=SwitchLine look=Stopping forget", Describe(step.effects));
    // Once on the new line, it is not switched again.
    state = Walk(step.next, {ConnectionEvent(K::DisconnectReported), ConnectionEvent(K::ConnectSucceeded),
                             ConnectionEvent(K::RingTurned)});
    // Passes from Disconnecting SwitchLine through Connecting and Connecting answered. The missing
    // +line at the end is the proof that one choice causes one switch.
    EXPECT_EQ("Connected", Name(state));
}

// A line confirmed while a logout is told or waits: the logout may not start
// after all, and then the tunnel follows the line the page shows.
TEST(ConnectionStateTest, ALineConfirmedUnderALogoutThatCannotStartIsSwitchedTo)
{
    // Brings two logouts to the point where their worker is refused, one told by a box and one
    // waiting for a tick, both with a line chosen meanwhile. The logout is given up with a
    // message, but the line choice has to outlive it.
    typedef ConnectionEventKind K;
    const ConnectionEvent forced = Forced();
    const ConnectionEvent tick = InputTick();
    // A rejected sign-in's box open while the line question is answered.
    ConnectionState told = Walk(Parse("Connected"), {forced, ConnectionEvent(K::LineSwitched)});
    // LineSwitched starts a switch at once in plain Connected. Under told it is just noted,
    // because the logout that follows the box would take the tunnel down anyway.
    EXPECT_EQ("Connected told +line", Name(told));
    // A logout confirmed while a line switch's reconnect finishes its ring.
    ConnectionState waiting =
        Walk(Parse("Disconnecting SwitchLine"),
             {ConnectionEvent(K::DisconnectReported), ConnectionEvent(K::ConnectSucceeded),
              ConnectionEvent(K::LogoutConfirmed), ConnectionEvent(K::LineSwitched), ConnectionEvent(K::RingTurned)});
    // The logout is confirmed in Connecting answered, where it has to wait, and the line is chosen
    // after it. Both are carried over by RingTurned, so the state holds waiting and +line side by
    // side.
    EXPECT_EQ("Connected waiting +line", Name(waiting));
    for (const ConnectionState& state : {told, waiting}) {
        SCOPED_TRACE(Name(state));
        // The logout's worker cannot start: the user is told, and the tunnel
        // then moves to the line shown.
        const ConnectionEvent logout = state.logout == LogoutStep::Told ? ConnectionEvent(K::ForcedLogoutSeen) : tick;
        // The two logouts start on different events: told goes on when its box has been seen,
        // waiting goes on with a tick that has input. The refused step needs the event that would
        // have started the worker.
        const ConnectionStep refused = StepConnectionRefused(state, logout);
        // Told and waiting are both dropped, so the logout is not tried again by itself. The +line
        // that remains is the part the next tick can still carry out.
        EXPECT_EQ("Connected +line", Name(refused.next));
        EXPECT_EQ("box=NotStarted", Describe(refused.effects));
        // Goes on from the refused state with workers starting again. The tick now finds +line
        // alone and acts on it as in the plain Connected +line row.
        const ConnectionStep step = StepConnection(refused.next, tick);
        EXPECT_EQ("Disconnecting SwitchLine", Name(step.next));
        EXPECT_EQ("worker=SwitchLine look=Stopping forget", Describe(step.effects));
    }
}

// LineSwitched during Connecting leaves +line, and choosing the line in use sends LineKept, which
// clears it. The rest of the connect then ends in plain Connected; with the ask still there it
// would end in Connected +line, and a tick would take the tunnel down for nothing.
TEST(ConnectionStateTest, TheLineInUseChosenAgainWhileConnectingCallsOffTheSwitch)
{
    typedef ConnectionEventKind K;
    const ConnectionState state =
        Walk(Parse("Connecting"), {ConnectionEvent(K::LineSwitched), ConnectionEvent(K::LineKept),
                                   ConnectionEvent(K::ConnectSucceeded), ConnectionEvent(K::RingTurned)});
    EXPECT_EQ("Connected", Name(state)) << "no reconnect to the line the tunnel uses";
}

// A question answers the same ask waiting: once answered, it is not asked
// again unless the user asks again.
TEST(ConnectionStateTest, AnAskThatWaitedIsAnsweredByItsQuestion)
{
    // Makes the same ask twice, once while it must wait and once when it can be put to the user.
    // The second one has to use up the first, or the next tick would show the question again right
    // after its answer.
    typedef ConnectionEventKind K;
    const ConnectionEvent tick = InputTick();
    const ConnectionEvent forced = Forced();
    // Asked while the ring finishes, then again once connected: one question.
    for (const ConnectionEvent& ask : {ConnectionEvent(K::ExitAsked), ConnectionEvent(K::SwitchAccountAsked), forced}) {
        // For the exit this goes from Connecting answered +exit to Connected +exit, and then the
        // second ask shows its box and leaves Connected. The account switch ends the same way,
        // while the forced logout ends in Connected told.
        const ConnectionState state = Walk(Parse("Connecting answered"), {ask, ConnectionEvent(K::RingTurned), ask});
        SCOPED_TRACE(Name(state));
        // Holds for Connected told as well: a box that is up waits for the user, not for the poll,
        // and so does not count here.
        EXPECT_FALSE(IsWaiting(state));
        // Confirms that a tick with input brings up no second box, whichever of the three
        // questions was put.
        EXPECT_EQ("", Describe(StepConnection(state, tick).effects));
    }
    // An exit confirmed twice whose worker cannot start is asked again only
    // when the user asks again.
    const ConnectionState twice =
        Walk(Parse("Connecting answered"), {ConnectionEvent(K::ExitConfirmed), ConnectionEvent(K::RingTurned)});
    // The first confirmation came too early and was stored as confirmed +exit. The second one
    // below is the event whose worker is refused.
    EXPECT_EQ("Connected confirmed +exit", Name(twice));
    const ConnectionStep refused = StepConnectionRefused(twice, ConnectionEvent(K::ExitConfirmed));
    // Both words go. Had confirmed stayed, a later ExitAsked would start the exit without a
    // question; had +exit stayed, a tick would bring the exit up again unasked.
    EXPECT_EQ("Connected", Name(refused.next));
    EXPECT_EQ("box=NotStarted", Describe(refused.effects));
}

// An update accepted while the tunnel is up ends the program as one accepted
// while connected does, once the disconnection under way has reported:
// whichever it is, no reconnect and no login window come first. One accepted
// with no tunnel leaves the program open beside the updater.
TEST(ConnectionStateTest, AnUpdateAcceptedWhileTheTunnelIsUpEndsTheProgramOnceItIsDown)
{
    // Each row is a path with an update accepted somewhere in it. The last step is compared in
    // full, and the steps before it are searched for a reconnect or an action that came too early.
    // Rows with a tunnel going down end in action=UpdateAndClose; rows where it is down, as good
    // as down or not yet up end in action=LaunchUpdater and keep the program open.
    typedef ConnectionEventKind K;
    ConnectionEvent ended(K::CoreEnded);
    ended.current = true;
    ConnectionEvent reported(K::DisconnectReported);
    // Gives the report a text, as a real failure message would have. A path on which the report
    // opens a box therefore shows box=Message text among the earlier effects, which the checks
    // below allow.
    reported.text = kText;
    const ConnectionEvent tick = InputTick();
    const ConnectionEvent update(K::UpdateAccepted);
    const ConnectionEvent ring(K::RingTurned);
    // What names the case in messages and from is read by Parse. The order of events matters: the
    // same update before the report of a stop waits as +update, after it the updater is launched
    // at once.
    const struct {
        const char* what;
        const char* from;
        // Must hold at least one event, because the check reads the last entry of the effects.
        std::vector<ConnectionEvent> events;
        // The effects of the last event, and the state it leaves.
        const char* last;
        const char* next;
    } rows[] = {
        // clang-format off
        {"the start button's stop", "Connected", {ConnectionEvent(K::StartClicked), update, reported, ring, tick},
         "action=UpdateAndClose", "Closing"},
        {"a line switch", "Connected", {ConnectionEvent(K::LineSwitched), update, reported, tick},
         "action=UpdateAndClose", "Closing"},
        {"the tunnel program's end, its box answered", "Connected", {ended, update, reported, ring, tick},
         "action=UpdateAndClose", "Closing"},
        {"the logout's disconnection: signed out, no login window", "Connected",
         {ConnectionEvent(K::LogoutConfirmed), update, reported}, "signOut action=UpdateAndClose", "Closing"},
        {"a rejected sign-in told as the line switch has ended, before the poll", "Connected",
         {ConnectionEvent(K::LineSwitched), update, reported, Forced(), ConnectionEvent(K::ForcedLogoutSeen)},
         "signOut action=UpdateAndClose", "Closing"},
        {"the connect has answered, the ring finishes", "Connecting answered", {update, ring, tick},
         "worker=Update forget", "Disconnecting Update"},
        {"no tunnel: the program stays", "Idle", {update}, "action=LaunchUpdater", "Idle"},
        {"the stop has reported: the program stays", "Disconnecting Stop reported", {update}, "action=LaunchUpdater",
         "Disconnecting Stop reported"},
        {"a connect that has not answered is given up: the program stays", "Connecting", {update},
         "look=Disconnected abandon endTunnel action=LaunchUpdater", "Idle"},
        // clang-format on
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The first row goes from Connected to Disconnecting Stop, gains +update, becomes
        // reported, reaches Idle +update with the ring, and closes with the tick. The line switch
        // needs no ring, as its report leads to Idle directly.
        const Seen seen = WalkSeeing(Parse(row.from), row.events);
        EXPECT_EQ(row.last, seen.effects.back());
        EXPECT_EQ(row.next, Name(seen.state));
        // Leaves out the last step, which the row has already checked and which may hold an
        // action. Written as i + 1 on the left so that an unsigned size is not reduced below zero;
        // for a row with one event the loop does not run.
        for (size_t i = 0; i + 1 < seen.effects.size(); ++i) {
            // Searches for the start of the word, since other effects may stand beside it. A line
            // switch with an update waiting is the case that would otherwise reconnect at its
            // report.
            EXPECT_EQ(std::string::npos, seen.effects[i].find("worker=Connect")) << "a reconnect: " << i;
            // Covers the login window, the updater and closing alike, because each is written with
            // this prefix. The logout row depends on it: the way to the updater may not pass
            // through action=ReturnToLogin.
            EXPECT_EQ(std::string::npos, seen.effects[i].find("action=")) << "before the end: " << seen.effects[i];
        }
    }
}

// 切换账户 of a guest while a connect has not answered: the question comes
// first and gives up nothing, so 取消 leaves the connect running; 确定 logs
// out from wherever the tunnel is by then.
TEST(ConnectionStateTest, AGuestsSwitchDuringAConnectAsksBeforeItGivesUpAnything)
{
    // Asks during Connecting and then follows both answers. Declining sends no event at all, so
    // the connect simply goes on; confirming sends LogoutConfirmed, which is handled by the state
    // reached by then.
    typedef ConnectionEventKind K;
    ConnectionEvent guest(K::SwitchAccountAsked);
    guest.guest = true;
    const ConnectionStep asked = StepConnection(Parse("Connecting"), guest);
    // The state must not change, not even by a waiting ask. For an account the same event would
    // give up the connect at once and open the login window.
    EXPECT_EQ("Connecting", Name(asked.next));
    EXPECT_EQ("box=AskGuestLogout", Describe(asked.effects));

    // 取消: the connect goes on and connects.
    const Seen declined =
        WalkSeeing(asked.next, {ConnectionEvent(K::ConnectSucceeded), ConnectionEvent(K::RingTurned), InputTick()});
    EXPECT_EQ("Connected", Name(declined.state));
    // Index 1 is the step for RingTurned; index 0 belongs to ConnectSucceeded. The normal look
    // shows that the question left no trace on the connect.
    EXPECT_EQ("look=Connected", declined.effects[1]);
    // Index 2 is the tick with input, which would act on +switch if the declined question had left
    // it behind.
    EXPECT_EQ("", declined.effects[2]) << "nothing of the declined question waits";

    // The same event is used for each row below, so the different effects come from the state
    // alone.
    const ConnectionEvent confirmed(K::LogoutConfirmed);
    const struct {
        const char* what;
        // What happens between the question and its answer. The empty list means the connect has
        // still not answered; Walk then returns the state unchanged.
        std::vector<ConnectionEvent> meanwhile;
        const char* effects;
        const char* next;
    } rows[] = {
        // clang-format off
        {"确定 while the connect still waits", {}, "look=Disconnected abandon endTunnel action=ReturnToLogin",
         "Idle login"},
        {"确定 once connected", {ConnectionEvent(K::ConnectSucceeded), ConnectionEvent(K::RingTurned)},
         "worker=Logout forget", "Disconnecting Logout"},
        {"确定 after the connect failed", {ConnectionEvent(K::ConnectFailed)},
         "look=Disconnected action=ReturnToLogin", "Idle login"},
        // clang-format on
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Begins in the state the question left. The three rows arrive at Connecting, Connected
        // and Idle: the first has a connect to abandon, the second needs the logout worker to take
        // the tunnel down, and the third has nothing left to stop.
        const ConnectionState state = Walk(asked.next, row.meanwhile);
        const ConnectionStep step = StepConnection(state, confirmed);
        EXPECT_EQ(row.effects, Describe(step.effects));
        EXPECT_EQ(row.next, Name(step.next));
    }
}

// No way out gives a connect up and then asks a question the user may
// decline: whatever is given up goes only after the user has said yes.
TEST(ConnectionStateTest, NoQuestionTheUserMayDeclineFollowsAConnectGivenUp)
{
    // Apart from plain Connecting, these states are not in kStates, so the table test does not
    // walk them. They add a waiting line, a told logout and a confirmed exit to an open connect,
    // to see whether one of these makes a step both give up and ask.
    for (const char* name : {"Connecting", "Connecting +line", "Connecting told", "Connecting confirmed"}) {
        // Takes the full list, so an event added to Events() is tried against this rule as well
        // without a change here.
        for (const NamedEvent& event : Events()) {
            SCOPED_TRACE(std::string(name) + " / " + event.name);
            const ConnectionStep step = StepConnection(Parse(name), event.event);
            // Steps that keep the connect may ask what they like, as a guest's switch does from
            // Connecting. The rule concerns the ones that abandon it.
            if (!step.effects.abandonConnect) continue;
            // Names the three questions one by one instead of requiring no box. A forced logout
            // during Connecting gives up the connect and shows box=ForcedLogout, which is allowed
            // because the user cannot decline it.
            EXPECT_NE(ConnectionBox::AskExit, step.effects.box);
            EXPECT_NE(ConnectionBox::AskLogout, step.effects.box);
            EXPECT_NE(ConnectionBox::AskGuestLogout, step.effects.box);
        }
    }
}

}  // namespace
