// The native window's modal loop, notifications, control timers, deferred
// destruction, the first paint, and layered painting with its alpha fix-up,
// its padding, printed native windows and the shadow ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "test_support.h"

using namespace VexaUI;
using namespace windowtest;

namespace {

typedef std::vector<std::wstring> Lines;

void CALLBACK CloseWithTwo(HWND h, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(h, id);
    EXPECT_FALSE(::IsWindowEnabled(::GetWindow(h, GW_OWNER))) << "owner disabled while modal";
    ::PostMessageW(h, WM_CLOSE, 2, 0);
}

class Listener : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        lines.push_back(msg.sType.GetData() + std::wstring(L":") + std::to_wstring(msg.wParam) + L":" +
                        std::to_wstring(msg.lParam) + (msg.pSender ? L"" : L":nosender"));
    }
    Lines lines;
};

struct WindowSetup : ::testing::Test {
    void SetUp() override { CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
};

using ModalLoop = WindowSetup;
using ManagerState = WindowSetup;
using Layered = WindowSetup;

TEST_F(ModalLoop, CloseResultOwnerEnabledBeforeDestroyAndQuitPostedAgain)
{
    CTestWindow owner;
    ASSERT_NE(nullptr, owner.CreateAt(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100));

    // Close(2): the result comes back, and the owner is enabled by the time
    // the dialog gets WM_DESTROY.
    CTestWindow dialog;
    int enabledAtDestroy = -1;
    dialog.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_DESTROY) enabledAtDestroy = ::IsWindowEnabled(owner.GetHWND()) ? 1 : 0;
    };
    ASSERT_NE(nullptr, dialog.CreateAt(owner.GetHWND(), L"dialog", WS_POPUP, 0, 0, 0, 50, 50));
    ::SetTimer(dialog.GetHWND(), 1, 10, CloseWithTwo);
    EXPECT_EQ(2, dialog.ShowModalEx(true, true));
    EXPECT_EQ(1, enabledAtDestroy);
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));

    // Close() on the object itself stores the result and posts WM_CLOSE.
    CTestWindow second;
    ASSERT_NE(nullptr, second.CreateAt(owner.GetHWND(), L"second", WS_POPUP, 0, 0, 0, 50, 50));
    second.Close(2);
    EXPECT_EQ(2, second.ShowModal());

    // WM_QUIT ends the loop and is posted again for the outer loop.
    CTestWindow third;
    ASSERT_NE(nullptr, third.CreateAt(owner.GetHWND(), L"third", WS_POPUP, 0, 0, 0, 50, 50));
    ::PostQuitMessage(7);
    EXPECT_EQ(0, third.ShowModal());
    EXPECT_TRUE(::IsWindow(third.GetHWND()));
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    // A window that is gone does nothing and keeps its last result.
    ::DestroyWindow(third.GetHWND());
    third.Close(5);
    EXPECT_EQ(0, third.ShowModal());
}

// A box answered (its button calls Close) returns its answer before anything
// that was queued ahead of the WM_CLOSE the answer posts: a worker's result
// that arrived while the click waited in the queue runs after the code that
// follows the box, not inside the box's loop, where it could open a box
// over the one the user has answered. What was queued is kept, not lost.
TEST_F(ModalLoop, AnAnswerReturnsBeforeWhatWasQueuedAheadOfIt)
{
    const UINT kClick = WM_APP + 5;
    const UINT kResult = WM_APP + 6;
    CTestWindow owner;
    bool boxOpen = false;
    int resultsInBox = 0;
    int results = 0;
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg != kResult) return;
        ++results;
        if (boxOpen) ++resultsInBox;
    };
    ASSERT_NE(nullptr, owner.CreateAt(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100));
    CTestWindow box;
    box.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == kClick) box.Close(3);
    };
    ASSERT_NE(nullptr, box.CreateAt(owner.GetHWND(), L"box", WS_POPUP, 0, 0, 0, 50, 50));
    // The click first, then the result, as a worker posts it while the
    // window's thread is busy; the answer's WM_CLOSE comes behind both.
    ASSERT_TRUE(::PostMessageW(box.GetHWND(), kClick, 0, 0));
    ASSERT_TRUE(::PostMessageW(owner.GetHWND(), kResult, 0, 0));
    boxOpen = true;
    EXPECT_EQ(3, box.ShowModalEx(true, false));
    boxOpen = false;
    EXPECT_EQ(0, resultsInBox) << "a result queued before the answer's close ran inside the answered box's loop";
    Pump();
    EXPECT_EQ(1, results) << "the queued result was lost";
}

// The windows of one row of the give-back table below and what it saw: a
// line per moment with the owner's state and the window with the focus.
const UINT kRunInLoop = WM_APP + 7;
// Posted to a box of the row: it closes with wParam as its result.
const UINT kCloseInLoop = WM_APP + 8;

struct ModalWorld {
    CTestWindow owner, other, lower, upper;
    HWND field = nullptr;  // a native child of the owner that can hold the focus
    Lines lines;

    ModalWorld()
    {
        owner.CreateAt(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, LeftClearOfThePointer(40, 40, 200, 150), 40, 200,
                       150);
        field = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner.GetHWND(), nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    }
    std::wstring Name(HWND h) const
    {
        if (!h) return L"none";
        if (h == owner.GetHWND()) return L"owner";
        if (h == field) return L"field";
        if (h == other.GetHWND()) return L"other";
        for (const auto& box : boxes)
            if (h == box.first->GetHWND()) return box.second;
        return L"another window";
    }
    std::wstring OwnerState() const
    {
        if (!::IsWindow(owner.GetHWND())) return L"gone";
        return ::IsWindowEnabled(owner.GetHWND()) ? L"enabled" : L"disabled";
    }
    void Note(const std::wstring& moment)
    {
        lines.push_back(moment + L": owner " + OwnerState() + L", focus " + Name(::GetFocus()));
    }
    // Opens a box of the owner (created visible, as the client's message
    // boxes are, or hidden and shown by the loop) and runs act inside its
    // loop; the box's result.
    int Open(CTestWindow& box, const wchar_t* name, bool createdVisible, std::function<void()> act)
    {
        boxes.push_back({&box, name});
        box.onMessage = [this, &box, name, act](UINT msg, WPARAM wParam, LPARAM) {
            if (msg == kCloseInLoop) box.Close(int(wParam));
            if (msg == kRunInLoop) {
                Note(std::wstring(name) + L" open");
                act();
            }
            if (msg == WM_DESTROY) Note(std::wstring(name) + L" destroyed");
        };
        const int left = LeftClearOfThePointer(300, 40 + 60 * int(boxes.size()), 50, 50);
        if (!box.CreateAt(owner.GetHWND(), name, WS_POPUP | (createdVisible ? WS_VISIBLE : 0), 0, left,
                          40 + 60 * int(boxes.size()), 50, 50))
            return -1;
        ::PostMessageW(box.GetHWND(), kRunInLoop, 0, 0);
        const int result = box.ShowModalEx(true, true);
        Note(std::wstring(name) + L" returned");
        return result;
    }

    std::vector<std::pair<CTestWindow*, const wchar_t*>> boxes;
};

// An expected line without a focus leaves the focus to the system.
bool SameMoments(const Lines& expected, const Lines& seen)
{
    if (expected.size() != seen.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (seen[i] != expected[i] &&
            (expected[i].find(L", focus") != std::wstring::npos || seen[i].rfind(expected[i] + L", focus", 0) != 0))
            return false;
    return true;
}

void CALLBACK EndTheLoopsThatHang(HWND, UINT, UINT_PTR, DWORD)
{
    ::PostQuitMessage(99);
}

// A box gives its owner back the state it found, as the system's dialog
// boxes do: the owner enabled again only if it was enabled when the box
// opened, so that with two boxes open it stays disabled until the last one
// closes; the focus back to the window that had it, before the box goes. A
// box whose owner goes ends its loop.
TEST_F(ModalLoop, ABoxGivesItsOwnerBackTheStateItFound)
{
    struct Row {
        const char* name;
        std::function<void(ModalWorld&)> run;
        Lines expected;
    };
    const Row rows[] = {
        {"one box over the focused owner, shown by the loop",
         [](ModalWorld& w) {
             ::SetFocus(w.owner.GetHWND());
             w.Open(w.lower, L"box", false, [&] { w.lower.Close(1); });
         },
         {L"box open: owner disabled, focus box", L"box destroyed: owner enabled, focus owner",
          L"box returned: owner enabled, focus owner"}},
        {"one box over a focused field of the owner",
         [](ModalWorld& w) {
             ::SetFocus(w.field);
             w.Open(w.lower, L"box", true, [&] { w.lower.Close(1); });
         },
         {L"box open: owner disabled, focus box", L"box destroyed: owner enabled, focus field",
          L"box returned: owner enabled, focus field"}},
        {"two boxes, the upper one closed first",
         [](ModalWorld& w) {
             ::SetFocus(w.owner.GetHWND());
             w.Open(w.lower, L"lower", true, [&] {
                 w.Open(w.upper, L"upper", true, [&] { w.upper.Close(1); });
                 w.lower.Close(2);
             });
         },
         {L"lower open: owner disabled, focus lower", L"upper open: owner disabled, focus upper",
          L"upper destroyed: owner disabled, focus lower", L"upper returned: owner disabled, focus lower",
          L"lower destroyed: owner enabled, focus owner", L"lower returned: owner enabled, focus owner"}},
        // Both answered before either loop looks: each loop takes its own
        // answer first, so the upper box goes and returns, then the lower.
        {"two boxes, the lower one closed first",
         [](ModalWorld& w) {
             ::SetFocus(w.owner.GetHWND());
             w.Open(w.lower, L"lower", true, [&] {
                 w.Open(w.upper, L"upper", true, [&] {
                     w.lower.Close(2);
                     w.upper.Close(1);
                 });
             });
         },
         {L"lower open: owner disabled, focus lower", L"upper open: owner disabled, focus upper",
          L"upper destroyed: owner disabled", L"upper returned: owner disabled",
          L"lower destroyed: owner enabled, focus owner", L"lower returned: owner enabled, focus owner"}},
        // The lower one answered while the upper stays open: it goes at once.
        {"two boxes, the lower one answered under the open upper one",
         [](ModalWorld& w) {
             ::SetFocus(w.owner.GetHWND());
             w.Open(w.lower, L"lower", true, [&] {
                 w.Open(w.upper, L"upper", true, [&] {
                     w.lower.Close(2);
                     ::PostMessageW(w.upper.GetHWND(), kCloseInLoop, 1, 0);
                 });
             });
         },
         {L"lower open: owner disabled, focus lower", L"upper open: owner disabled, focus upper",
          L"lower destroyed: owner disabled", L"upper destroyed: owner disabled", L"upper returned: owner disabled",
          L"lower returned: owner enabled, focus owner"}},
        {"the owner disabled by another window, which has the focus",
         [](ModalWorld& w) {
             w.other.CreateAt(nullptr, L"other", WS_POPUP | WS_VISIBLE, 0, LeftClearOfThePointer(40, 300, 100, 100),
                              300, 100, 100);
             ::SetFocus(w.other.GetHWND());
             ::EnableWindow(w.owner.GetHWND(), FALSE);
             w.Open(w.lower, L"box", true, [&] { w.lower.Close(1); });
         },
         {L"box open: owner disabled, focus box", L"box destroyed: owner disabled, focus other",
          L"box returned: owner disabled, focus other"}},
        {"the owner destroyed while the box is open",
         [](ModalWorld& w) {
             ::SetFocus(w.owner.GetHWND());
             w.Open(w.lower, L"box", true, [&] { ::DestroyWindow(w.owner.GetHWND()); });
         },
         // Owned windows go before their owner.
         {L"box open: owner disabled, focus box", L"box destroyed: owner disabled", L"box returned: owner gone"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            ModalWorld world;
            ASSERT_TRUE(::IsWindow(world.field));
            // A loop that does not end is ended, and the quit it posts again fails the row.
            const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 10000, EndTheLoopsThatHang);
            row.run(world);
            ::KillTimer(nullptr, watchdog);
            EXPECT_TRUE(SameMoments(row.expected, world.lines)) << ::testing::PrintToString(world.lines);
            MSG msg = {};
            EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a loop did not end";
            EXPECT_FALSE(::IsWindow(world.lower.GetHWND()));
            EXPECT_FALSE(::IsWindow(world.upper.GetHWND()));
        }
        Pump();
    }
}

TEST_F(ManagerState, NotificationsCoalesceOrRepeatAndDeferredDestruction)
{
    CTestWindow window;
    CProbeUI* sender = nullptr;
    window.build = [&](CWindowManagerUI&) {
        auto* root = new CContainerUI;
        sender = new CProbeUI;
        root->Add(sender);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"notify", WS_POPUP, 0, 0, 0, 100, 100));
    Listener listener;
    window.manager.AddListener(&listener);
    int posted = 0;
    window.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == UM_ASYNC_NOTIFY) ++posted;
    };
    struct Row {
        bool allowRepeat;
        Lines expected;
    };
    const Row rows[] = {
        {false, {L"scroll:4:40"}},
        {true, {L"scroll:0:0", L"scroll:1:10", L"scroll:2:20", L"scroll:3:30", L"scroll:4:40"}},
    };
    for (const Row& row : rows) {
        listener.lines.clear();
        posted = 0;
        for (int i = 0; i < 5; ++i)
            window.manager.RaiseNotification(sender, L"scroll", WPARAM(i), LPARAM(i * 10), true, row.allowRepeat);
        EXPECT_TRUE(listener.lines.empty()) << "queued, not delivered yet";
        vexatest::PumpFor(50);
        EXPECT_EQ(row.expected, listener.lines) << row.allowRepeat;
        EXPECT_EQ(1, posted) << row.allowRepeat;
    }
    // Synchronous: at once, without a posted message.
    listener.lines.clear();
    window.manager.RaiseNotification(sender, L"click", 1, 2);
    EXPECT_EQ((Lines{L"click:1:2"}), listener.lines);

    // A sender destroyed while its notification waits is delivered as null.
    listener.lines.clear();
    static bool destroyed;
    destroyed = false;
    sender->DestroyHandlers += MakeStaticDelegate([](void*) {
        destroyed = true;
        return true;
    });
    window.manager.RaiseNotification(sender, L"later", 0, 0, true, false);
    auto* root = static_cast<CContainerUI*>(window.manager.GetRoot());
    root->Remove(sender, true);
    window.manager.DestroyLater(sender);
    EXPECT_FALSE(destroyed) << "destroyed only at the next UM_ASYNC_NOTIFY";
    vexatest::PumpFor(50);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ((Lines{L"later:0:0"}), listener.lines) << "delivered before the queued control is destroyed";

    // Replacing the root: the old tree is destroyed later, the new one's names
    // are found.
    auto* oldRoot = window.manager.GetRoot();
    static bool oldGone;
    oldGone = false;
    oldRoot->DestroyHandlers += MakeStaticDelegate([](void*) {
        oldGone = true;
        return true;
    });
    auto* fresh = new CContainerUI;
    fresh->SetName(L"fresh");
    window.manager.AttachRoot(fresh);
    EXPECT_FALSE(oldGone);
    EXPECT_EQ(fresh, window.manager.FindControlByName(L"fresh"));
    vexatest::PumpFor(50);
    EXPECT_TRUE(oldGone);
}

// Records "sender:type:wParam", the sender by name ("null" when there is none).
class NamedListener : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        lines.push_back((msg.pSender ? std::wstring(msg.pSender->GetName().GetData()) : std::wstring(L"null")) + L":" +
                        msg.sType.GetData() + L":" + std::to_wstring(msg.wParam));
    }
    Lines lines;
};

// Queued notifications merge only when both the sender and the type match;
// one whose sender is destroyed while it waits arrives with a null sender.
TEST_F(ManagerState, QueuedNotificationsMergeBySenderAndTypeAndOutliveTheirSender)
{
    CTestWindow window;
    CProbeUI* one = nullptr;
    CProbeUI* two = nullptr;
    window.build = [&](CWindowManagerUI&) {
        auto* root = new CContainerUI;
        one = new CProbeUI;
        one->SetName(L"one");
        two = new CProbeUI;
        two->SetName(L"two");
        root->Add(one);
        root->Add(two);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"merge", WS_POPUP, 0, 0, 0, 100, 100));
    NamedListener listener;
    window.manager.AddListener(&listener);
    int posted = 0;
    window.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == UM_ASYNC_NOTIFY) ++posted;
    };

    struct Raise {
        CProbeUI* sender;
        const wchar_t* type;
        WPARAM wParam;
    };
    const Raise raises[] = {{one, L"scroll", 1}, {two, L"scroll", 2}, {one, L"scroll", 3},
                            {one, L"select", 4}, {two, L"scroll", 5}, {two, L"select", 6}};
    for (const Raise& r : raises) window.manager.RaiseNotification(r.sender, r.type, r.wParam, 0, true, false);
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"one:scroll:3", L"two:scroll:5", L"one:select:4", L"two:select:6"}), listener.lines)
        << "one delivery per sender and type, in the order first queued, with the last values";
    EXPECT_EQ(1, posted);

    // The destroyed sender's own handlers are gone with it.
    static int handled;
    handled = 0;
    two->NotifyHandlers += MakeStaticDelegate([](void*) {
        ++handled;
        return true;
    });
    window.manager.RaiseNotification(two, L"now", 0, 0);
    ASSERT_EQ(1, handled) << "the sender's handlers see its notifications";
    listener.lines.clear();
    window.manager.RaiseNotification(two, L"later", 7, 0, true, false);
    window.manager.RaiseNotification(one, L"later", 8, 0, true, false);
    auto* root = static_cast<CContainerUI*>(window.manager.GetRoot());
    ASSERT_TRUE(root->Remove(two));  // destroyed at once
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"null:later:7", L"one:later:8"}), listener.lines);
    EXPECT_EQ(1, handled);
}

// Listens for "windowinit" and notes what the window looked like then.
class InitListener : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (!(msg.sType == L"windowinit")) return;
        ++count;
        painting = manager->IsPainting();
        laidOut = box->GetPos().right == 60;
        drawn = manager->GetOffscreenBitmap() != nullptr;
        sender = msg.pSender;
    }
    CWindowManagerUI* manager = nullptr;
    CControlUI* box = nullptr;
    CControlUI* sender = nullptr;
    int count = 0;
    bool painting = false, laidOut = false, drawn = true;
};

// "windowinit" comes once, inside the first paint: after the layout and
// before anything is drawn, plain or layered.
TEST_F(ManagerState, WindowInitIsRaisedInsideTheFirstPaintAfterTheLayout)
{
    for (bool layered : {false, true}) {
        CTestWindow window;
        InitListener listener;
        window.build = [&](CWindowManagerUI& manager) {
            if (layered) manager.SetLayered(true);
            auto* root = new CContainerUI;
            listener.box = new CControlUI;
            listener.box->ApplyAttributes(L"float=\"true\" pos=\"10,10,60,40\" bkcolor=\"#FF00FF00\"");
            root->Add(listener.box);
            return root;
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"init", WS_POPUP, 0, 20, 20, 120, 90));
        listener.manager = &window.manager;
        window.manager.AddListener(&listener);
        int posted = 0;
        window.onMessage = [&](UINT msg, WPARAM, LPARAM) {
            if (msg == UM_ASYNC_NOTIFY) ++posted;
        };
        ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
        if (layered) {
            // Its paints come from the repaint timer.
            ASSERT_TRUE(vexatest::PumpUntil([&] { return listener.count > 0; }));
        } else {
            ::UpdateWindow(window.GetHWND());
            EXPECT_EQ(1, listener.count) << "delivered inside the paint, before any message is pumped";
        }
        EXPECT_TRUE(listener.painting) << layered;
        EXPECT_TRUE(listener.laidOut) << layered;
        EXPECT_FALSE(listener.drawn) << layered;
        EXPECT_EQ(window.manager.GetRoot(), listener.sender) << layered;
        EXPECT_EQ(0, posted) << layered;
        // Later paints, with a layout again, do not raise it again.
        window.manager.GetRoot()->RequestLayout();
        window.manager.InvalidateAll();
        vexatest::PumpFor(60);
        EXPECT_EQ(1, listener.count) << layered;
        EXPECT_NE(nullptr, window.manager.GetOffscreenBitmap()) << layered;
    }
}

TEST_F(ManagerState, TimersStartAtSeventeenKeepTheirIdAndNeverReplaceALiveOne)
{
    CTestWindow window;
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"timers", WS_POPUP, 0, 0, 0, 100, 100));
    std::vector<UINT_PTR> fired;
    window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_TIMER) fired.push_back(wParam);
    };
    CProbeUI probe;
    probe.SetName(L"p");
    probe.SetManager(&window.manager, nullptr, false);

    ASSERT_TRUE(window.manager.StartTimer(&probe, 5, 10));
    EXPECT_FALSE(window.manager.StartTimer(&probe, 5, 10)) << "already running";
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(17u, fired.front()) << "the first Windows id of a window";
    EXPECT_EQ(UIEVENT_TIMER, probe.last.Type);
    EXPECT_EQ(5u, probe.last.wParam) << "the control's own id";

    // Stopped and started again: the same Windows id.
    EXPECT_TRUE(window.manager.StopTimer(&probe, 5));
    EXPECT_FALSE(window.manager.StopTimer(&probe, 5));
    fired.clear();
    ASSERT_TRUE(window.manager.StartTimer(&probe, 5, 10));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(17u, fired.front());
    window.manager.StopTimer(&probe, 5);

    // 254 more timers use every other id; the counter then wraps onto ids
    // still held, and a new timer is refused instead of replacing one.
    std::vector<CProbeUI> others(254);
    for (CProbeUI& other : others) {
        other.SetManager(&window.manager, nullptr, false);
        ASSERT_TRUE(window.manager.StartTimer(&other, 1, 100000));
    }
    CProbeUI late;
    late.SetManager(&window.manager, nullptr, false);
    EXPECT_FALSE(window.manager.StartTimer(&late, 1, 100000));
    // Freeing one id makes room again.
    window.manager.StopAllTimers(&others[10]);
    EXPECT_TRUE(window.manager.StartTimer(&late, 1, 100000));
    window.manager.RemoveAllTimers();
    for (CProbeUI& other : others) other.SetManager(nullptr, nullptr, false);
    late.SetManager(nullptr, nullptr, false);
    probe.SetManager(nullptr, nullptr, false);
}

// Pixel (x, y) of a bottom-up 32-bit DIB section of the given size.
DWORD Pixel(HBITMAP dib, int x, int y)
{
    DIBSECTION section = {};
    ::GetObjectW(dib, sizeof(section), &section);
    const auto* bits = static_cast<const DWORD*>(section.dsBm.bmBits);
    const int width = section.dsBm.bmWidth;
    const int height = section.dsBm.bmHeight;
    return bits[size_t(height - 1 - y) * size_t(width) + size_t(x)];
}

// Counts the ticks of a layered window's repaint timer: each tick paints
// what was invalidated before it. A loaded machine can hold a tick back for
// longer than any fixed wait, so the tests wait for the tick itself.
struct RepaintTicks {
    explicit RepaintTicks(CTestWindow& window)
    {
        window.onMessage = [this](UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_TIMER && wParam == TIMER_LAYERED_REPAINT) ++count;
        };
    }
    // Pumps until a tick that came after this call has been handled.
    bool WaitForNext()
    {
        const int before = count;
        return vexatest::PumpUntil([&] { return count > before; }, 10000);
    }
    int count = 0;
};

TEST_F(Layered, AlphaFixUpShadowRingAndOpacity)
{
    CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        manager.ApplyWindowAttribute(L"shadowsize", L"10");
        manager.SetLayered(true);
        auto* root = new CContainerUI;
        // A GDI border (drawn with alpha 0) around an empty middle.
        auto* box = new CControlUI;
        box->ApplyAttributes(L"float=\"true\" pos=\"20,20,80,60\" bordersize=\"1\" bordercolor=\"#FFFF0000\"");
        root->Add(box);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"layered", WS_POPUP | WS_VISIBLE, 0, 10, 10, 200, 150));
    RepaintTicks ticks(window);
    HWND hWnd = window.GetHWND();
    EXPECT_TRUE(window.manager.IsLayered());
    EXPECT_NE(0, ::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The first pass lays out and raises windowinit; a timer tick paints.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetOffscreenBitmap() != nullptr; }));
    vexatest::PumpFor(50);
    HBITMAP dib = window.manager.GetOffscreenBitmap();

    struct Row {
        const char* what;
        int x, y;
        DWORD expected;
    };
    // The root starts at the shadow size, so the box lies at (30,30)-(90,70).
    const Row rows[] = {
        {"GDI border made opaque", 30, 30, 0xFFFF0000},
        {"border, bottom-right", 89, 69, 0xFFFF0000},
        {"untouched inside stays clear", 50, 50, 0x00000000},
        {"untouched outside stays clear", 150, 100, 0x00000000},
    };
    for (const Row& row : rows) EXPECT_EQ(row.expected, Pixel(dib, row.x, row.y)) << row.what;

    // The ring: drawn by the shadow (black, alpha rising inwards), outside
    // the area the controls paint.
    const DWORD outer = Pixel(dib, 0, 75);
    const DWORD inner = Pixel(dib, 9, 75);
    EXPECT_EQ(0u, inner & 0x00FFFFFF) << "premultiplied black";
    EXPECT_GT(inner >> 24, outer >> 24);
    EXPECT_GT(inner >> 24, 0u);
    EXPECT_EQ(0u, Pixel(dib, 10, 75)) << "inside the ring nothing is drawn";

    // A dirty rectangle that reaches into the ring paints only inside it.
    std::vector<DWORD> ring;
    for (int x = 0; x < 10; ++x) ring.push_back(Pixel(dib, x, 20));
    RECT dirty = {0, 0, 50, 50};
    window.manager.Invalidate(dirty);
    ASSERT_TRUE(ticks.WaitForNext());
    for (int x = 0; x < 10; ++x) EXPECT_EQ(ring[size_t(x)], Pixel(dib, x, 20)) << "ring pixel " << x;
    RECT edge = {5, 5, 12, 12};
    window.manager.Invalidate(edge);
    ASSERT_TRUE(ticks.WaitForNext());
    for (int x = 0; x < 10; ++x) EXPECT_EQ(ring[size_t(x)], Pixel(dib, x, 20)) << "after a small edge rect " << x;

    // Grown while the root is hidden (no layout pass): the buffer follows
    // the client size before anything is painted into it.
    window.manager.GetRoot()->SetVisible(false);
    ::SetWindowPos(hWnd, nullptr, 0, 0, 420, 330, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.manager.InvalidateAll();
    ASSERT_TRUE(ticks.WaitForNext());
    BITMAP grown = {};
    ASSERT_NE(0, ::GetObjectW(window.manager.GetOffscreenBitmap(), sizeof(grown), &grown));
    RECT client = {};
    ::GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, grown.bmWidth);
    EXPECT_EQ(client.bottom, grown.bmHeight);
    EXPECT_EQ(420, grown.bmWidth);
    window.manager.GetRoot()->SetVisible(true);

    // Constant opacity: the style bit and the alpha, per-pixel mode off.
    window.manager.SetOpacity(128);
    EXPECT_FALSE(window.manager.IsLayered());
    EXPECT_NE(0, ::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(128, alpha);
    EXPECT_EQ(DWORD(LWA_ALPHA), flags & LWA_ALPHA);
}

// Paints a native child window black with GDI (alpha 0) when printed.
LRESULT CALLBACK BlackChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PRINT || m == WM_PRINTCLIENT) {
        RECT rc = {};
        ::GetClientRect(h, &rc);
        ::FillRect(reinterpret_cast<HDC>(w), &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return 0;
    }
    return ::DefWindowProcW(h, m, w, l);
}

// The layered padding makes every painted pixel inside it opaque, keeping its
// colour; outside it a pixel keeps the alpha it was drawn with. Native
// windows are printed opaque, even in black; hidden ones are not printed,
// destroyed ones are dropped.
TEST_F(Layered, PaddingInsideIsOpaqueAndNativeWindowsArePrintedOpaque)
{
    CTestWindow window;
    CControlUI* host = nullptr;
    window.build = [&](CWindowManagerUI& manager) {
        manager.SetLayered(true);
        auto* root = new CContainerUI;
        auto* half = new CControlUI;
        half->ApplyAttributes(L"float=\"true\" pos=\"0,0,50,80\" bkcolor=\"#80FF0000\"");
        root->Add(half);
        auto* corner = new CControlUI;
        corner->ApplyAttributes(L"float=\"true\" pos=\"90,60,100,80\" bkcolor=\"#80FF0000\"");
        root->Add(corner);
        host = new CControlUI;
        host->ApplyAttributes(L"float=\"true\" pos=\"50,0,100,80\"");
        root->Add(host);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"padding", WS_POPUP | WS_VISIBLE, 0, 30, 30, 100, 80));
    HWND hWnd = window.GetHWND();
    WNDCLASSW wc = {};
    wc.lpszClassName = L"VexaBlackChild";
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = BlackChildProc;
    ::RegisterClassW(&wc);
    HWND shown = ::CreateWindowExW(0, L"VexaBlackChild", L"", WS_CHILD | WS_VISIBLE, 60, 10, 20, 20, hWnd, nullptr,
                                   wc.hInstance, nullptr);
    HWND hidden =
        ::CreateWindowExW(0, L"VexaBlackChild", L"", WS_CHILD, 60, 50, 20, 20, hWnd, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, hidden);
    EXPECT_TRUE(window.manager.AddNativeWindow(host, shown));
    EXPECT_TRUE(window.manager.AddNativeWindow(host, hidden));

    RepaintTicks ticks(window);
    auto paint = [&](const RECT& padding) {
        window.manager.SetLayeredPadding(padding);
        window.manager.InvalidateAll();
        EXPECT_TRUE(ticks.WaitForNext());
        return window.manager.GetOffscreenBitmap();
    };
    struct Row {
        const char* what;
        RECT padding;
        int x, y;
        DWORD expected;
    };
    const Row rows[] = {
        {"no padding: drawn alpha kept", {0, 0, 0, 0}, 20, 40, 0x80800000},
        {"no padding: at the edge too", {0, 0, 0, 0}, 2, 2, 0x80800000},
        {"inside the padding: opaque, colour kept", {5, 5, 5, 5}, 20, 40, 0xFF800000},
        {"inside, next to the left strip", {5, 5, 5, 5}, 5, 5, 0xFF800000},
        {"in the left strip: drawn alpha kept", {5, 5, 5, 5}, 4, 40, 0x80800000},
        {"in the top strip: drawn alpha kept", {5, 5, 5, 5}, 20, 4, 0x80800000},
        {"inside, next to the right and bottom strips", {5, 5, 5, 5}, 94, 74, 0xFF800000},
        {"in the right strip: drawn alpha kept", {5, 5, 5, 5}, 95, 70, 0x80800000},
        {"in the bottom strip: drawn alpha kept", {5, 5, 5, 5}, 92, 75, 0x80800000},
        {"nothing drawn stays clear", {5, 5, 5, 5}, 55, 40, 0x00000000},
        {"a printed native window is opaque black", {0, 0, 0, 0}, 70, 20, 0xFF000000},
        {"a hidden one is not printed", {0, 0, 0, 0}, 70, 60, 0x00000000},
    };
    for (const Row& row : rows) {
        HBITMAP dib = paint(row.padding);
        ASSERT_NE(nullptr, dib) << row.what;
        EXPECT_EQ(row.expected, Pixel(dib, row.x, row.y)) << row.what;
    }

    ::DestroyWindow(shown);
    paint(RECT{0, 0, 0, 0});
    EXPECT_EQ(0x00000000u, Pixel(window.manager.GetOffscreenBitmap(), 70, 20)) << "no longer printed";
    EXPECT_FALSE(window.manager.RemoveNativeWindow(shown)) << "dropped by the paint";
    EXPECT_TRUE(window.manager.RemoveNativeWindow(hidden));
    ::DestroyWindow(hidden);
}

}  // namespace
