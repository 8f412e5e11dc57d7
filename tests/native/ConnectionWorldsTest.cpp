// Every world the main window can reach, walked breadth first from the start
// through the connection state's one step. A world is the state with what
// lies around it in the window: the workers started and not yet answered,
// the boxes open (a stack: only the top one can be answered, and the window
// takes no input while one is open), the tunnel program, the system proxy,
// the connected flag, the stored credentials and the sign-in they belong to,
// and the line shown against the line the tunnel uses. Each source raises
// its events where it can (the start button, the line page and its
// question, the tray's exit, the version check's update, the account
// cancellation, a sign-in the service rejects, the tunnel program's own end,
// the session's end), any worker may fail to start, and what the user must
// never see is checked in every world. A failure prints the shortest event
// sequence from the start that leads to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "client/windows/ConnectionState.h"

namespace {

typedef ConnectionEventKind K;

// Short enough to be kept inside the string: the walk copies it millions of times.
const wchar_t kText[] = L"已失效";
// Boxes open at once; a world that would open one more is not walked.
const int kMaxBoxes = 2;

// Workers started and not yet answered.
enum Worker : unsigned {
    kConnect = 1u << 0,
    // The connect worker has set the tunnel up and posted its success.
    kConnectDone = 1u << 1,
    kStop = 1u << 2,
    kSwitchLine = 1u << 3,
    kCoreExited = 1u << 4,
    kExit = 1u << 5,
    kLogout = 1u << 6,
    kUpdate = 1u << 7,
    kAfterFailure = 1u << 8,
    kCoreWatch = 1u << 9,
    // The service's connection closed after a tunnel was taken down at once.
    kBackgroundClose = 1u << 10,
    kCancel = 1u << 11,
};
const unsigned kTeardowns = kStop | kSwitchLine | kCoreExited | kExit | kLogout | kUpdate;
// Closings a connect waits for before it starts anything.
const unsigned kOwedClosings = kAfterFailure | kBackgroundClose;

enum class Box : uint8_t {
    None,
    AskExit,
    AskLogout,
    AskGuestLogout,
    ForcedLogout,
    Message,
    NotStarted,
    LineQuestion0,
    LineQuestion1,
    UpdateOffer,
    CancelConfirm,
    CancelDone,
    Login,
};

struct OpenBox {
    Box kind = Box::None;
    // Opened for the account signed in now.
    bool sameSignIn = false;
};

struct World {
    ConnectionState st;
    unsigned workers = 0;
    // ForceLogout posted (a connect the service rejected), and for whom.
    bool forcedPosted = false;
    bool forcedSame = false;
    OpenBox boxes[kMaxBoxes];
    int depth = 0;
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
    // sign-in: it must sign out before the program ends.
    bool owed = false;
    int lineShown = 0;
    int lineInUse = 0;
    StartLook look = StartLook::Disconnected;
    bool updateOffered = false;
    bool cancelUsed = false;
    bool cancelSame = false;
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
// Worlds by their ids: open addressing, as a node-based map spends the walk
// in cache misses.
class WorldIds {
public:
    WorldIds() : keys_(1u << 16), ids_(1u << 16, kFree) {}

    // The world's id, and whether it is new (then it gets `next`).
    std::pair<uint32_t, bool> Insert(const Packed& world, uint32_t next)
    {
        if ((count_ + 1) * 2 > ids_.size()) Grow();
        size_t at = Slot(world);
        while (ids_[at] != kFree) {
            if (keys_[at] == world) return std::make_pair(ids_[at], false);
            at = (at + 1) & (ids_.size() - 1);
        }
        keys_[at] = world;
        ids_[at] = next;
        ++count_;
        return std::make_pair(next, true);
    }

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    size_t Slot(const Packed& world) const
    {
        uint64_t x = world.a ^ (world.b * 0x9E3779B97F4A7C15ull);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(x ^ (x >> 31)) & (ids_.size() - 1);
    }

    void Grow()
    {
        std::vector<Packed> keys(keys_.size() * 2);
        std::vector<uint32_t> ids(ids_.size() * 2, kFree);
        keys.swap(keys_);
        ids.swap(ids_);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == kFree) continue;
            size_t at = Slot(keys[i]);
            while (ids_[at] != kFree) at = (at + 1) & (ids_.size() - 1);
            keys_[at] = keys[i];
            ids_[at] = ids[i];
        }
    }

    std::vector<Packed> keys_;
    std::vector<uint32_t> ids_;
    size_t count_ = 0;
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
    num(w.workers, 12);
    flag(w.forcedPosted);
    flag(w.forcedSame);
    num(w.depth, 2);
    for (OpenBox& box : w.boxes) {
        num(box.kind, 4);
        flag(box.sameSignIn);
    }
    flag(w.program);
    flag(w.proxy);
    flag(w.flag);
    flag(w.watchCurrent);
    flag(w.signedIn);
    flag(w.account);
    flag(w.asked);
    flag(w.owed);
    num(w.lineShown, 1);
    num(w.lineInUse, 1);
    num(w.look, 3);
    flag(w.updateOffered);
    flag(w.cancelUsed);
    flag(w.cancelSame);
    flag(w.closed);
}

Packed Pack(World w)
{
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
        return words;
    }
};

struct Outcome {
    Label label;
    World world;
};

class Window {
public:
    // A successor was not walked: it would open more boxes than the bound.
    static bool cut;

    explicit Window(std::vector<Outcome>& out) : out_(out) {}

    // What Dispatch does: the step, its worker (started, or refused and the
    // refusal's step instead), then the effects in the window's order.
    void Dispatch(const World& from, const ConnectionEvent& event, Label label)
    {
        const ConnectionStep planned = StepConnection(from.st, event);
        const ConnectionWorker worker = planned.effects.worker;
        if (worker == ConnectionWorker::None) {
            Apply(from, planned, event, label);
            return;
        }
        World started = from;
        Start(started, worker);
        Apply(started, planned, event, label);
        World refused = from;
        // A logout that could not start is not under way; the user was told.
        if (worker == ConnectionWorker::Logout) refused.owed = false;
        Apply(refused, StepConnectionRefused(from.st, event), event, Label(label.text, label.marks | 1u));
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
        w.asked = false;
        w.owed = false;
    }

    static bool Push(World& w, Box kind)
    {
        if (w.depth == kMaxBoxes) {
            cut = true;
            return false;
        }
        w.boxes[w.depth++] = OpenBox{kind, true};
        return true;
    }

private:
    static void Start(World& w, ConnectionWorker worker)
    {
        switch (worker) {
        case ConnectionWorker::Connect:
            // It reads the line shown as it starts.
            w.workers |= kConnect;
            w.lineInUse = w.lineShown;
            break;
        case ConnectionWorker::CoreWatch:
            w.workers |= kCoreWatch;
            w.watchCurrent = true;
            break;
        case ConnectionWorker::Stop:
            w.workers |= kStop;
            break;
        case ConnectionWorker::SwitchLine:
            w.workers |= kSwitchLine;
            break;
        case ConnectionWorker::CoreExited:
            w.workers |= kCoreExited;
            break;
        case ConnectionWorker::Exit:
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

    void Apply(World w, const ConnectionStep& step, const ConnectionEvent& event, Label label)
    {
        const ConnectionEffects& e = step.effects;
        w.st = step.next;
        // The stale watcher's report changes nothing: it is not walked.
        if (e.forgetCore) {
            w.watchCurrent = false;
            w.workers &= ~kCoreWatch;
        }
        if (e.endTunnel) {
            w.program = w.proxy = w.flag = false;
            World closer = w;
            closer.workers |= kBackgroundClose;
            Rest(closer, e, event, label);
            // The closer could not start: the debt is settled at once.
            Rest(w, e, event, Label(label.text, label.marks | 2u));
            return;
        }
        Rest(w, e, event, label);
    }

    void Rest(World w, const ConnectionEffects& e, const ConnectionEvent& /*event*/, Label label)
    {
        if (e.clearProxy) w.proxy = false;
        if (e.restoreLine) w.lineShown = w.lineInUse;
        if (e.signOut) SignOut(w);
        if (e.look == StartLook::Restarting) {
            w.look = StartLook::Starting;
        } else if (e.look != StartLook::Unchanged) {
            w.look = e.look;
        }
        switch (e.action) {
        case ConnectionAction::None:
        case ConnectionAction::LaunchUpdater:
        case ConnectionAction::ApplyUser:
            break;
        case ConnectionAction::CheckLine:
            // The membership checks pass.
            Dispatch(w, ConnectionEvent(K::LineChecked), label);
            return;
        case ConnectionAction::Close:
        case ConnectionAction::UpdateAndClose:
            w.closed = true;
            break;
        case ConnectionAction::ReturnToLogin:
            SignOut(w);
            if (!Push(w, Box::Login)) return;
            break;
        case ConnectionAction::PostForcedLogout:
            w.forcedPosted = true;
            w.forcedSame = true;
            break;
        case ConnectionAction::EndTunnel:
            // The workers stop and whatever they set up goes.
            w.workers = 0;
            w.watchCurrent = false;
            w.program = w.proxy = w.flag = false;
            w.closed = true;
            break;
        }
        if (!w.closed) {
            const Box boxes[] = {Box::None,         Box::AskExit, Box::AskLogout, Box::AskGuestLogout,
                                 Box::ForcedLogout, Box::Message, Box::NotStarted};
            const Box box = boxes[static_cast<int>(e.box)];
            if (box != Box::None && !Push(w, box)) return;
        }
        out_.push_back(Outcome{label, w});
    }

    std::vector<Outcome>& out_;
};

bool Window::cut = false;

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

// Every event a world can see next, with what follows.
void Successors(const World& w, std::vector<Outcome>& out)
{
    out.clear();
    Window window(out);
    const bool noBox = w.depth == 0;
    const Box top = noBox ? Box::None : w.boxes[w.depth - 1].kind;
    const bool topSame = !noBox && w.boxes[w.depth - 1].sameSignIn;
    bool loginOpen = false;
    for (int i = 0; i < w.depth; ++i) loginOpen = loginOpen || w.boxes[i].kind == Box::Login;
    // A posted message is handled before the user can do anything more.
    const bool userInput = !w.forcedPosted;
    auto popped = [&]() {
        World next = w;
        next.boxes[--next.depth] = OpenBox();
        return next;
    };
    auto keep = [&](Label label, const World& next) { out.push_back(Outcome{label, next}); };

    // The main window's own controls.
    if (noBox && userInput && w.signedIn) {
        window.Dispatch(w, Event(K::StartClicked), "start clicked");
        for (int line = 0; line < 2; ++line) {
            if (line == w.lineShown) continue;
            const Label label(line == 0 ? "line 0 chosen" : "line 1 chosen");
            World next = w;
            if (w.flag) {
                if (Window::Push(next, line == 0 ? Box::LineQuestion0 : Box::LineQuestion1)) keep(label, next);
                continue;
            }
            next.lineShown = line;
            if (line != w.lineInUse) {
                ConnectionEvent switched(K::LineSwitched);
                window.Dispatch(next, switched, label);
            } else {
                keep(label, next);
            }
        }
        World asking = w;
        asking.asked = true;
        window.Dispatch(asking, Event(K::SwitchAccountAsked, !w.account), "go_switch_user clicked");
        if (!w.cancelUsed) {
            World next = w;
            next.cancelUsed = true;
            if (Window::Push(next, Box::CancelConfirm)) keep("cancel account clicked", next);
        }
    }

    // The top box's answers.
    if (!noBox && userInput) {
        World next = popped();
        switch (top) {
        case Box::AskExit:
            window.Dispatch(next, Event(K::ExitConfirmed), "AskExit: 确定");
            keep("AskExit: 取消", next);
            break;
        case Box::AskLogout:
        case Box::AskGuestLogout: {
            const bool guest = top == Box::AskGuestLogout;
            if (topSame) {
                World confirmed = next;
                confirmed.owed = confirmed.asked = true;
                window.Dispatch(confirmed, Event(K::LogoutConfirmed),
                                guest ? "AskGuestLogout: 确定" : "AskLogout: 确定");
            } else {
                keep(guest ? "AskGuestLogout: 确定 (another sign-in meanwhile)"
                           : "AskLogout: 确定 (another sign-in meanwhile)",
                     next);
            }
            keep(guest ? "AskGuestLogout: 取消" : "AskLogout: 取消", next);
            break;
        }
        case Box::ForcedLogout:
            if (topSame) next.owed = true;
            window.Dispatch(next, Event(K::ForcedLogoutSeen), "ForcedLogout: 我知道了");
            break;
        case Box::Message:
        case Box::NotStarted:
            keep(top == Box::Message ? "Message: 我知道了" : "NotStarted: 我知道了", next);
            break;
        case Box::LineQuestion0:
        case Box::LineQuestion1: {
            World yes = next;
            yes.lineShown = top == Box::LineQuestion0 ? 0 : 1;
            window.Dispatch(yes, Event(K::LineSwitched), yes.lineShown ? "LineQuestion1: 是的" : "LineQuestion0: 是的");
            keep(yes.lineShown ? "LineQuestion1: 取消" : "LineQuestion0: 取消", next);
            break;
        }
        case Box::UpdateOffer:
            window.Dispatch(next, Event(K::UpdateAccepted), "UpdateOffer: accepted");
            keep("UpdateOffer: declined", next);
            break;
        case Box::CancelConfirm:
            if (topSame) {
                World started = next;
                started.workers |= kCancel;
                started.cancelSame = true;
                keep("CancelConfirm: 确定", started);
                World refused = next;
                if (Window::Push(refused, Box::NotStarted)) keep("CancelConfirm: 确定 (worker refused)", refused);
            } else {
                keep("CancelConfirm: 确定 (another sign-in meanwhile)", next);
            }
            keep("CancelConfirm: 取消", next);
            break;
        case Box::CancelDone:
            // Its own account only: another may have signed in under it.
            if (topSame) {
                World asking = next;
                asking.asked = true;
                window.Dispatch(asking, Event(K::SwitchAccountAsked, !w.account), "CancelDone: 确定");
            } else {
                keep("CancelDone: 确定 (another sign-in meanwhile)", next);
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
            window.Dispatch(next, ConnectionEvent(K::LoginClosed), kLoginClosed);
            break;
        case Box::None:
            break;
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
        ConnectionEvent reported(K::DisconnectReported);
        if (disconnections[i] == kCoreExited) reported.text = L"异常";
        window.Dispatch(next, reported, disconnectionNames[i]);
    }
    if ((w.workers & kConnect) && !(w.workers & kOwedClosings)) {
        World up = w;
        up.workers = (up.workers & ~kConnect) | kConnectDone;
        up.program = up.proxy = up.flag = true;
        keep("Connect worker: tunnel up", up);
        World failed = w;
        failed.workers &= ~kConnect;
        ConnectionEvent e(K::ConnectFailed);
        e.text = kText;
        window.Dispatch(failed, e, "Connect worker: failed");
        e.connectionOpen = true;
        window.Dispatch(failed, e, "Connect worker: failed (connection open)");
        e.connectionOpen = false;
        e.rejected = true;
        window.Dispatch(failed, e, "Connect worker: sign-in rejected");
    }
    if (w.workers & kConnectDone) {
        World next = w;
        next.workers &= ~kConnectDone;
        window.Dispatch(next, Event(K::ConnectSucceeded), "Connect worker: success delivered");
    }
    for (unsigned closing : {kAfterFailure, kBackgroundClose}) {
        if (!(w.workers & closing)) continue;
        World next = w;
        next.workers &= ~closing;
        next.program = next.proxy = next.flag = false;
        window.Dispatch(next, Event(K::BackgroundDone),
                        closing == kAfterFailure ? "AfterFailure worker reported" : "closer reported");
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
        if (w.cancelSame) {
            World done = next;
            if (Window::Push(done, Box::CancelDone)) keep("cancel worker: done", done);
            World rejected = next;
            rejected.forcedPosted = rejected.forcedSame = true;
            keep("cancel worker: sign-in rejected", rejected);
        } else {
            keep("cancel worker: answered for another sign-in", next);
        }
    }
    if (w.forcedPosted) {
        World next = w;
        next.forcedPosted = false;
        if (w.forcedSame) next.asked = true;
        ConnectionEvent forced(K::ForcedLogout);
        forced.text = kText;
        window.Dispatch(next, forced, "posted ForceLogout handled");
    }

    // Timers run under open boxes too.
    if (IsRingShown(w.st)) window.Dispatch(w, Event(K::RingTurned), "ring turned");
    if (IsWaiting(w.st)) {
        ConnectionEvent tick(K::WaitTick);
        tick.input = noBox;
        tick.guest = !w.account;
        window.Dispatch(w, tick, noBox ? "poll" : "poll (a box open)");
    }

    // The rest of the system.
    if (!loginOpen && userInput) window.Dispatch(w, Event(K::ExitAsked), kTrayExit);
    if (!w.updateOffered && userInput) {
        World next = w;
        next.updateOffered = true;
        if (Window::Push(next, Box::UpdateOffer)) keep("version check: update offered", next);
    }
    if (w.signedIn && !loginOpen) {
        World next = w;
        next.asked = true;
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

// Nothing under way, nothing waiting, nothing open.
bool Settled(const World& w)
{
    if (w.closed) return true;
    return w.depth == 0 && !w.forcedPosted && (w.workers & ~(kCoreWatch | kCancel)) == 0 && IsSettled(w.st) &&
           !IsWaiting(w.st);
}

const char* Check(const World& w)
{
    const bool up = w.program || w.proxy || w.flag;
    const unsigned takers = kConnect | kConnectDone | kTeardowns | kOwedClosings;
    if (w.closed) {
        if (w.owed && w.signedIn) return "the program ended signed in after a confirmed logout";
        if (up && !(w.workers & takers)) return "the program ended with the tunnel up and nobody to take it down";
        if (w.workers & (kConnect | kConnectDone)) return "the program ended with a connect under way";
        return nullptr;
    }
    if (w.st.phase == ConnectionPhase::Idle && up && !(w.workers & takers))
        return "idle with the tunnel up and nobody to take it down";
    if (w.st.phase == ConnectionPhase::Closing) return "closing with the window still open";
    const unsigned teardowns = w.workers & kTeardowns;
    if (teardowns & (teardowns - 1)) return "two disconnections at once";
    if (teardowns && (w.workers & (kConnect | kConnectDone))) return "a connect beside a disconnection";
    if (w.look == StartLook::Connected && !w.flag) return "the look says connected without a tunnel";
    if (w.look == StartLook::Disconnected && w.st.phase == ConnectionPhase::Connected)
        return "the look says disconnected while connected";
    if (w.st.phase == ConnectionPhase::Connected && !IsWaiting(w.st) && (w.workers & ~(kCoreWatch | kCancel)) == 0 &&
        w.lineShown != w.lineInUse)
        return "connected on one line while another is shown";
    return nullptr;
}

struct Node {
    Packed world;
    uint32_t parent;
    uint32_t label;
};

TEST(ConnectionWorlds, EveryReachableWorldKeepsWhatAUserMustNeverSee)
{
    {
        World probe;
        Bits bits;
        Fields(probe, [&](unsigned& v, int width) { bits.Put(v, width); });
        ASSERT_LE(bits.used(), 128) << "a world no longer fits two words";
    }
    std::vector<Node> nodes;
    WorldIds seen;
    std::vector<std::string> labels;
    std::map<std::pair<const char*, unsigned>, uint32_t> labelIds;
    auto labelId = [&](const Label& label) {
        const auto key = std::make_pair(label.text, label.marks);
        auto it = labelIds.find(key);
        if (it != labelIds.end()) return it->second;
        labels.push_back(label.Words());
        return labelIds[key] = static_cast<uint32_t>(labels.size() - 1);
    };
    // Successors by allowed edges, for the dead-end search.
    std::vector<uint32_t> edgeStart;
    std::vector<uint32_t> edges;
    // The first (shortest) failure of each kind, by what ended it.
    std::map<std::string, std::pair<uint32_t, uint32_t>> failures;

    const uint32_t none = UINT32_MAX;
    const World start;
    nodes.push_back(Node{Pack(start), none, none});
    seen.Insert(nodes[0].world, 0);
    auto path = [&](uint32_t at, uint32_t last) {
        std::vector<std::string> steps;
        if (last != none) steps.push_back(labels[last]);
        for (; at != 0 && at != none; at = nodes[at].parent) steps.push_back(labels[nodes[at].label]);
        std::string text;
        for (size_t i = steps.size(); i-- > 0;) text += "\n    " + steps[i];
        return text;
    };

    // Worlds the bound (or a failure) cut short count as settling: what
    // follows is not known.
    std::vector<char> cutShort;
    std::vector<Outcome> successors;
    for (uint32_t at = 0; at < nodes.size(); ++at) {
        edgeStart.push_back(static_cast<uint32_t>(edges.size()));
        const World w = Unpack(nodes[at].world);
        cutShort.push_back(0);
        if (w.closed) continue;
        Window::cut = false;
        Successors(w, successors);
        cutShort[at] = Window::cut;
        for (const Outcome& next : successors) {
            const char* fault = next.world.fault ? next.world.fault : Check(next.world);
            if (fault) {
                // Reported as it is; the world is not walked on from there.
                cutShort[at] = 1;
                const std::string kind = std::string(fault) + ", after \"" + next.label.Words() + "\"";
                if (!failures.count(kind)) failures[kind] = std::make_pair(at, labelId(next.label));
                continue;
            }
            const Packed packed = Pack(next.world);
            const std::pair<uint32_t, bool> id = seen.Insert(packed, static_cast<uint32_t>(nodes.size()));
            if (id.second) nodes.push_back(Node{packed, at, labelId(next.label)});
            if (!Helps(next.label)) edges.push_back(id.first);
        }
    }
    edgeStart.push_back(static_cast<uint32_t>(edges.size()));

    std::set<uint64_t> states;
    for (const Node& node : nodes) {
        World state;
        state.st = Unpack(node.world).st;
        states.insert(Pack(state).a);
    }

    // No dead end: a settled world is reached from every world.
    std::vector<char> reaches(nodes.size(), 0);
    size_t cuts = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        reaches[i] = cutShort[i] || Settled(Unpack(nodes[i].world));
        cuts += cutShort[i];
    }
    std::printf("walked %zu worlds (%zu cut short by the bound of %d boxes), %zu connection states\n", nodes.size(),
                cuts, kMaxBoxes, states.size());
    // Backwards from the settled worlds along the allowed edges.
    std::vector<uint32_t> intoStart(nodes.size() + 1, 0);
    for (uint32_t to : edges) ++intoStart[to + 1];
    for (size_t i = 0; i < nodes.size(); ++i) intoStart[i + 1] += intoStart[i];
    std::vector<uint32_t> into(edges.size());
    std::vector<uint32_t> fill(intoStart.begin(), intoStart.end() - 1);
    for (uint32_t from = 0; from < nodes.size(); ++from)
        for (uint32_t e = edgeStart[from]; e < edgeStart[from + 1]; ++e) into[fill[edges[e]]++] = from;
    std::vector<uint32_t> queue;
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (reaches[i]) queue.push_back(i);
    for (size_t q = 0; q < queue.size(); ++q) {
        for (uint32_t e = intoStart[queue[q]]; e < intoStart[queue[q] + 1]; ++e) {
            if (reaches[into[e]]) continue;
            reaches[into[e]] = 1;
            queue.push_back(into[e]);
        }
    }
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        if (reaches[i]) continue;
        failures["a world from which nothing settles"] = std::make_pair(i, none);
        break;
    }

    for (const auto& failure : failures)
        ADD_FAILURE() << failure.first << ":" << path(failure.second.first, failure.second.second);
}

}  // namespace
