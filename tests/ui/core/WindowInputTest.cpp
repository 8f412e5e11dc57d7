// Input driven by real window messages: hover and leave order with the
// mouse-leave listeners, capture, the right button and the context menu,
// Tab and shortcut keys, keys and characters, accelerators and message
// filters, the wheel, the cursor, the track size, tooltips and reflection
// to children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "test_support.h"

using namespace VexaUI;
using namespace windowtest;

namespace {

typedef std::vector<std::wstring> Lines;

LRESULT CALLBACK ReflectedChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY + 0x2000) return 42;
    if (m == WM_COMMAND + 0x2000) return 43;
    return ::DefWindowProcW(h, m, w, l);
}

// A native child that records the keys it is given.
LRESULT CALLBACK KeyChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_KEYDOWN) Log().push_back(L"child:keydown");
    return ::DefWindowProcW(h, m, w, l);
}

// Records the key presses offered to it and answers with its result (0
// takes the message).
class Accelerator : public ITranslateAccelerator {
public:
    Accelerator(const wchar_t* name, LRESULT result) : m_name(name), m_result(result) {}
    LRESULT TranslateAccelerator(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) Log().push_back(m_name + L":accel");
        return m_result;
    }

private:
    std::wstring m_name;
    LRESULT m_result;
};

// Watches one message; takes it (sets the handled flag) when asked to.
class Filter : public IMessageFilterUI {
public:
    Filter(const wchar_t* name, bool take, LRESULT result) : m_name(name), m_take(take), m_result(result) {}
    LRESULT FilterMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) override
    {
        if (uMsg != watched) return 0;
        Log().push_back(m_name + L":filter");
        bHandled = m_take;
        return m_result;
    }
    UINT watched = 0;

private:
    std::wstring m_name;
    bool m_take;
    LRESULT m_result;
};

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [this](CWindowManagerUI&) {
            auto* root = new CContainerUI;
            root->SetName(L"root");
            auto add = [root](CProbeUI* probe, const wchar_t* name, const wchar_t* pos) {
                probe->SetName(name);
                probe->SetAttribute(L"float", L"true");
                probe->SetAttribute(L"pos", pos);
                root->Add(probe);
                return probe;
            };
            a = add(new CProbeUI, L"a", L"10,10,60,60");
            a->SetToolTip(L"Tip of a");
            b = add(new CProbeUI(L"Probe", ControlFlagTabStop), L"b", L"100,10,150,60");
            c = add(new CProbeUI(L"Probe", ControlFlagTabStop), L"c", L"200,10,250,60");
            label = add(new CProbeUI(L"TestLabel"), L"lbl", L"10,100,60,120");
            label->SetShortcut(L'X');
            d = add(new CProbeUI(L"Probe", ControlFlagTabStop), L"d", L"100,100,150,120");
            return root;
        };
        const int left = LeftClearOfThePointer(50, 50, 300, 200);
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"input", WS_POPUP | WS_VISIBLE, 0, left, 50, 300, 200));
        window.manager.AddMouseLeaveListener(&listener);
        listener.SetName(L"listener");
        ::UpdateWindow(window.GetHWND());
        Pump();
        ASSERT_EQ(60, a->GetPos().bottom) << "laid out at the first paint";
        // Attaching the root asks for the first Tab stop at the first paint.
        ASSERT_EQ(b, window.manager.GetFocus());
        Log().clear();
    }
    void TearDown() override
    {
        window.manager.RemoveMouseLeaveListener(&listener);
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
    }

    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return ::SendMessageW(window.GetHWND(), msg, wParam, lParam);
    }
    LPARAM ScreenPoint(int x, int y)
    {
        POINT pt = {x, y};
        ::ClientToScreen(window.GetHWND(), &pt);
        return MAKELPARAM(pt.x, pt.y);
    }
    Lines Take()
    {
        Lines out = Log();
        Log().clear();
        return out;
    }

    CTestWindow window;
    CProbeUI listener;
    CProbeUI* a = nullptr;
    CProbeUI* b = nullptr;
    CProbeUI* c = nullptr;
    CProbeUI* d = nullptr;
    CProbeUI* label = nullptr;
};

TEST_F(InputWindow, HoverLeaveOrderAndRoutingWhileCaptured)
{
    struct Step {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        Lines expected;
    };
    // Leave goes to every listener (sender = the control left), then to the
    // control; the control entered gets enter, then move.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    EXPECT_EQ((Lines{L"a:enter", L"a:move"}), Take());
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 30));
    EXPECT_EQ((Lines{L"listener:leave<-a", L"a:leave", L"b:enter", L"b:move"}), Take());
    // The synthetic move of WM_MOUSELEAVE finds no control.
    Send(WM_MOUSEMOVE, 0, LPARAM(0xFFFFFFFF));
    EXPECT_EQ((Lines{L"listener:leave<-b", L"b:leave"}), Take());

    const Step steps[] = {
        {"press on b (already focused)",
         WM_LBUTTONDOWN,
         MK_LBUTTON,
         MAKELPARAM(120, 30),
         {L"b:enter", L"b:move", L"b:down"}},
        {"captured: moves over c still go to b", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(220, 30), {L"b:move"}},
        {"release over c goes to b", WM_LBUTTONUP, 0, MAKELPARAM(220, 30), {L"b:up"}},
        {"free again: hover moves to c",
         WM_MOUSEMOVE,
         0,
         MAKELPARAM(221, 30),
         {L"listener:leave<-b", L"b:leave", L"c:enter", L"c:move"}},
    };
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 30));
    for (const Step& step : steps) {
        Send(step.msg, step.wParam, step.lParam);
        EXPECT_EQ(step.expected, Take()) << step.what;
        if (step.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(window.GetHWND(), ::GetCapture()) << step.what;
            EXPECT_TRUE(window.manager.IsMouseCaptured());
        }
        if (step.msg == WM_LBUTTONUP) {
            EXPECT_EQ(nullptr, ::GetCapture());
            EXPECT_FALSE(window.manager.IsMouseCaptured());
        }
    }
}

TEST_F(InputWindow, RightButtonFocusesWithoutCaptureAndContextMenuCarriesTheControl)
{
    window.manager.SetFocusControl(a);
    Take();
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(120, 30));
    EXPECT_EQ((Lines{L"a:killfocus<-b", L"b:setfocus", L"b:rdown"}), Take());
    EXPECT_EQ(b, window.manager.GetFocus());
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(window.manager.IsMouseCaptured());

    Send(WM_CONTEXTMENU, WPARAM(window.GetHWND()), ScreenPoint(125, 35));
    EXPECT_EQ((Lines{L"b:menu"}), Take());
    EXPECT_EQ(reinterpret_cast<LPARAM>(b), b->last.lParam);
    EXPECT_EQ(125, b->last.ptMouse.x);
    // The press is over: a second context menu reaches nobody.
    Send(WM_CONTEXTMENU, WPARAM(window.GetHWND()), ScreenPoint(125, 35));
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputWindow, TabWrapsBothWaysAndAShortcutOnALabelActivatesTheNextControl)
{
    HWND hWnd = window.GetHWND();
    auto press = [&](WPARAM key, bool shift) {
        BYTE keys[256] = {};
        if (shift) keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
        ::PostMessageW(hWnd, WM_KEYDOWN, key, 0);
        Pump();
        return window.manager.GetFocus();
    };
    window.manager.SetFocusControl(b);
    struct Row {
        bool shift;
        CProbeUI* expected;
    };
    const Row rows[] = {{false, c}, {false, d}, {false, b}, {true, d}, {true, c}, {true, b}, {true, d}};
    for (const Row& row : rows)
        EXPECT_EQ(row.expected->GetName().GetData(), std::wstring(press(VK_TAB, row.shift)->GetName().GetData()));

    // Alt+x: the label carries the shortcut and hands it on to the next
    // control searched, topmost child first: c (d lies above the label).
    window.manager.SetFocusControl(b);
    Take();
    ::PostMessageW(hWnd, WM_SYSCHAR, L'x', 0);
    Pump();
    EXPECT_EQ(c, window.manager.GetFocus());
    EXPECT_EQ((Lines{L"b:killfocus<-c", L"c:setfocus", L"c:activate"}), Take());
    // A control carrying the letter itself is taken; one nobody carries is
    // left to the window.
    d->SetShortcut(L'Q');
    ::PostMessageW(hWnd, WM_SYSCHAR, L'q', 0);
    Pump();
    EXPECT_EQ(d, window.manager.GetFocus());
    ::PostMessageW(hWnd, WM_SYSCHAR, L'z', 0);
    Pump();
    EXPECT_EQ(d, window.manager.GetFocus());
}

// Tab asks the focused control whether it keeps the key, skips hidden and
// disabled stops, and waits for a pending layout; FocusOnNextPaint focuses
// its control at the next paint.
TEST_F(InputWindow, TabAsksTheFocusSkipsHiddenAndDisabledStopsAndWaitsForTheLayout)
{
    HWND hWnd = window.GetHWND();
    auto tab = [&]() {
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
        ::PostMessageW(hWnd, WM_KEYDOWN, VK_TAB, 0);
        Pump();
        CControlUI* focus = window.manager.GetFocus();
        return focus ? std::wstring(focus->GetName().GetData()) : std::wstring(L"(none)");
    };
    struct Row {
        const char* what;
        std::function<void()> setUp;
        CProbeUI* from;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {"a control that wants Tab keeps it", [&] { c->wantTab = true; }, c, L"c"},
        {"the attribute text decides nothing",
         [&] {
             c->wantTab = false;
             c->AddCustomAttribute(L"wanttab", L"true");
         },
         c, L"d"},
        {"a hidden stop is skipped", [&] { c->SetVisible(false); }, b, L"d"},
        {"a disabled stop is skipped",
         [&] {
             c->SetVisible(true);
             d->SetEnabled(false);
         },
         c, L"b"},
    };
    for (const Row& row : rows) {
        row.setUp();
        window.manager.SetFocusControl(row.from);
        EXPECT_EQ(row.expected, tab()) << row.what;
    }
    d->SetEnabled(true);

    // Forward Tab while a layout is pending moves at the next paint.
    window.manager.SetFocusControl(b);
    window.manager.GetRoot()->RequestLayout();
    EXPECT_TRUE(window.manager.SetNextTabControl(true));
    EXPECT_EQ(b, window.manager.GetFocus()) << "not before the layout";
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == c; }));

    // FocusOnNextPaint: the first stop has no focus until the paint.
    Take();
    window.manager.FocusOnNextPaint(b);
    EXPECT_EQ(nullptr, window.manager.GetFocus());
    EXPECT_EQ((Lines{L"c:killfocus<-b"}), Take());
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == b; }));
    EXPECT_EQ((Lines{L"b:setfocus"}), Take());
    window.manager.FocusOnNextPaint(d);
    EXPECT_EQ(c, window.manager.GetFocus()) << "the stop before it, until the paint";
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == d; }));

    // A control focused while a stop is still to be chosen (a click into a
    // window being laid out) keeps the focus through the paints that follow.
    window.manager.FocusOnNextPaint(b);
    c->SetFocus();
    for (int paint = 0; paint < 3; ++paint) {
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
    }
    EXPECT_EQ(c, window.manager.GetFocus());
}

TEST_F(InputWindow, WheelDirectionTooltipOnlyWithTextAndReflection)
{
    HWND hWnd = window.GetHWND();
    ::SetForegroundWindow(hWnd);
    ::SetFocus(hWnd);
    ASSERT_EQ(hWnd, ::GetFocus());
    struct Wheel {
        short delta;
        WPARAM expected;
    };
    for (const Wheel& w : {Wheel{-120, 1}, Wheel{120, 0}}) {
        b->wheel = TUIEvent{};
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(w.delta)), ScreenPoint(120, 30));
        EXPECT_EQ(UIEVENT_SCROLLWHEEL, b->wheel.Type) << w.delta;
        EXPECT_EQ(w.expected, b->wheel.wParam) << w.delta;
    }

    // Hovering a control without a text: handled, no tooltip window.
    LRESULT lRes = 1;
    EXPECT_TRUE(window.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(120, 30), lRes));
    EXPECT_EQ(nullptr, window.manager.GetTooltipWindow());
    EXPECT_FALSE(window.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(WORD(-5), WORD(-5)), lRes))
        << "nothing under the point";
    EXPECT_TRUE(window.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(30, 30), lRes));
    HWND tip = window.manager.GetTooltipWindow();
    ASSERT_NE(nullptr, tip);
    wchar_t cls[64] = {};
    ::GetClassNameW(tip, cls, 64);
    EXPECT_STREQ(L"tooltips_class32", cls);

    // A child window gets WM_NOTIFY and WM_COMMAND back at message + 0x2000.
    WNDCLASSW wc = {};
    wc.lpszClassName = L"VexaReflectChild";
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = ReflectedChildProc;
    ::RegisterClassW(&wc);
    HWND child =
        ::CreateWindowExW(0, L"VexaReflectChild", L"", WS_CHILD, 0, 0, 10, 10, hWnd, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, child);
    NMHDR header = {child, 7, 0};
    EXPECT_EQ(42, Send(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(43, Send(WM_COMMAND, 7, reinterpret_cast<LPARAM>(child)));
    EXPECT_TRUE(window.manager.HandleWindowMessage(WM_NOTIFY, 0, 0, lRes));
    EXPECT_EQ(0, lRes);
    EXPECT_FALSE(window.manager.HandleWindowMessage(WM_COMMAND, 0, 0, lRes));
    ::DestroyWindow(child);

    // Closing drops the tooltip window, so a later hover makes a new one.
    EXPECT_TRUE(window.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(30, 30), lRes));
    window.manager.HandleWindowMessage(WM_CLOSE, 0, 0, lRes);
    EXPECT_FALSE(::IsWindow(tip));
    EXPECT_EQ(nullptr, window.manager.GetTooltipWindow());
    EXPECT_TRUE(window.manager.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(30, 30), lRes));
    EXPECT_NE(nullptr, window.manager.GetTooltipWindow());
    EXPECT_TRUE(::IsWindow(window.manager.GetTooltipWindow()));
}

// Key downs and characters go to the focused control; a key up goes to the
// control that took the key down, even after the focus moved on.
TEST_F(InputWindow, KeysAndCharactersReachTheFocusAndKeyUpItsKeyTarget)
{
    struct Step {
        const char* what;
        CProbeUI* focusFirst;  // moved there before the message (null: kept)
        bool dropFocus;
        UINT msg;
        WPARAM key;
        CProbeUI* receiver;  // null: nobody
        const wchar_t* event;
    };
    const Step steps[] = {
        {"key down to the focus", nullptr, false, WM_KEYDOWN, VK_LEFT, b, L"b:keydown"},
        {"character to the focus", nullptr, false, WM_CHAR, L'q', b, L"b:char"},
        {"key up to the key target, not the new focus", c, false, WM_KEYUP, VK_LEFT, b, L"b:keyup"},
        {"a second key up has no target", nullptr, false, WM_KEYUP, VK_LEFT, nullptr, nullptr},
        {"characters follow the focus", nullptr, false, WM_CHAR, L'r', c, L"c:char"},
        {"key down to the new focus", nullptr, false, WM_KEYDOWN, VK_RIGHT, c, L"c:keydown"},
        {"its key up arrives with no focus left", nullptr, true, WM_KEYUP, VK_RIGHT, c, L"c:keyup"},
        {"no focus: no key down", nullptr, false, WM_KEYDOWN, VK_UP, nullptr, nullptr},
        {"no focus: no character", nullptr, false, WM_CHAR, L's', nullptr, nullptr},
    };
    for (const Step& step : steps) {
        if (step.focusFirst) window.manager.SetFocusControl(step.focusFirst);
        if (step.dropFocus) window.manager.SetFocusControl(nullptr);
        Take();
        Send(step.msg, step.key, 1);
        EXPECT_EQ(step.event ? Lines{step.event} : Lines{}, Take()) << step.what;
        if (step.receiver) {
            EXPECT_EQ(WORD(step.key), step.receiver->last.chKey) << step.what;
            EXPECT_EQ(step.receiver, step.receiver->last.pSender) << step.what;
        }
    }
}

// Queued key presses are offered to the accelerators in order; the first
// that answers 0 takes the message, also one meant for a native child.
TEST_F(InputWindow, AcceleratorsTakeQueuedKeysInOrder)
{
    HWND hWnd = window.GetHWND();
    WNDCLASSW wc = {};
    wc.lpszClassName = L"VexaKeyChild";
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = KeyChildProc;
    ::RegisterClassW(&wc);
    HWND child = ::CreateWindowExW(0, L"VexaKeyChild", L"", WS_CHILD | WS_VISIBLE, 0, 150, 10, 10, hWnd, nullptr,
                                   wc.hInstance, nullptr);
    ASSERT_NE(nullptr, child);

    struct Row {
        const char* what;
        LRESULT first, second;  // -1: not registered
        bool toChild;
        Lines expected;
    };
    const Row rows[] = {
        {"none: the focus gets the key", -1, -1, false, {L"b:keydown"}},
        {"neither takes it", 1, 1, false, {L"x:accel", L"y:accel", L"b:keydown"}},
        {"the second takes it", 1, 0, false, {L"x:accel", L"y:accel"}},
        {"the first takes it, the second is not asked", 0, 0, false, {L"x:accel"}},
        {"a child's key left to the child", 1, -1, true, {L"x:accel", L"child:keydown"}},
        {"a child's key taken", 0, -1, true, {L"x:accel"}},
    };
    for (const Row& row : rows) {
        Accelerator x(L"x", row.first), y(L"y", row.second);
        if (row.first >= 0) {
            EXPECT_TRUE(window.manager.AddAccelerator(&x));
        }
        if (row.second >= 0) {
            EXPECT_TRUE(window.manager.AddAccelerator(&y));
        }
        Take();
        // F5 makes no character, so only the key itself is seen.
        ::PostMessageW(row.toChild ? child : hWnd, WM_KEYDOWN, VK_F5, 1);
        Pump();
        EXPECT_EQ(row.expected, Take()) << row.what;
        if (row.first >= 0) {
            EXPECT_TRUE(window.manager.RemoveAccelerator(&x));
        }
        if (row.second >= 0) {
            EXPECT_TRUE(window.manager.RemoveAccelerator(&y));
        }
        EXPECT_FALSE(window.manager.RemoveAccelerator(&x)) << "removed once";
    }
    EXPECT_FALSE(window.manager.AddAccelerator(nullptr));
    ::DestroyWindow(child);
}

// A message filter that sets the handled flag ends the message with its
// result; one that does not lets the next filter and then the controls see it.
TEST_F(InputWindow, MessageFiltersEndAMessageOnlyWhenTheySayHandled)
{
    struct Row {
        const char* what;
        bool firstTakes, secondTakes;
        bool two;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        Lines expected;
        LRESULT result;
    };
    const Row rows[] = {
        {"not taken: the focus gets the character", false, false, false, WM_CHAR, L'q', 1, {L"f:filter", L"b:char"}, 0},
        {"taken: its result, no event", true, false, false, WM_CHAR, L'q', 1, {L"f:filter"}, 7},
        {"the second filter takes it", false, true, true, WM_CHAR, L'q', 1, {L"f:filter", L"g:filter"}, 9},
        {"the first takes it, the second is not asked", true, true, true, WM_CHAR, L'q', 1, {L"f:filter"}, 7},
        {"a taken mouse move reaches no control",
         true,
         false,
         false,
         WM_MOUSEMOVE,
         0,
         MAKELPARAM(30, 31),
         {L"f:filter"},
         7},
    };
    for (const Row& row : rows) {
        Filter f(L"f", row.firstTakes, 7), g(L"g", row.secondTakes, 9);
        f.watched = g.watched = row.msg;
        EXPECT_TRUE(window.manager.AddMessageFilter(&f));
        if (row.two) {
            EXPECT_TRUE(window.manager.AddMessageFilter(&g));
        }
        Take();
        EXPECT_EQ(row.result, Send(row.msg, row.wParam, row.lParam)) << row.what;
        EXPECT_EQ(row.expected, Take()) << row.what;
        if (row.msg == WM_MOUSEMOVE) {
            // The point is still taken from the message.
            EXPECT_EQ(30, window.manager.GetMousePos().x);
            EXPECT_EQ(31, window.manager.GetMousePos().y);
        }
        EXPECT_TRUE(window.manager.RemoveMessageFilter(&f));
        if (row.two) {
            EXPECT_TRUE(window.manager.RemoveMessageFilter(&g));
        }
        EXPECT_FALSE(window.manager.RemoveMessageFilter(&g)) << "removed once";
    }
    EXPECT_FALSE(window.manager.AddMessageFilter(nullptr));
}

// The wheel needs the keyboard focus in this window; WM_SETCURSOR reaches
// the control under the cursor that asks for it, unless the mouse is held.
TEST_F(InputWindow, WheelOnlyWithTheKeyboardFocusAndTheCursorAskedOfTheControl)
{
    HWND hWnd = window.GetHWND();
    CTestWindow other;
    ASSERT_NE(nullptr, other.CreateAt(nullptr, L"other", WS_POPUP | WS_VISIBLE, 0, 400, 50, 100, 100));
    struct Wheel {
        const char* what;
        HWND focus;
        bool reaches;
    };
    for (const Wheel& w :
         {Wheel{"another window has the focus", other.GetHWND(), false}, Wheel{"this window has it", hWnd, true}}) {
        ::SetForegroundWindow(w.focus);
        ::SetFocus(w.focus);
        ASSERT_EQ(w.focus, ::GetFocus()) << w.what;
        b->wheel = TUIEvent{};
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), ScreenPoint(120, 30));
        EXPECT_EQ(w.reaches, b->wheel.Type == UIEVENT_SCROLLWHEEL) << w.what;
    }

    // The cursor test moves the shared pointer: over a window of its own that
    // no other test program puts there, and back where it was afterwards.
    POINT cursorBefore = {0, 0};
    ::GetCursorPos(&cursorBefore);
    struct CursorBack {
        POINT pt;
        ~CursorBack() { ::SetCursorPos(pt.x, pt.y); }
    } cursorBack{cursorBefore};
    CTestWindow pointer;
    CProbeUI* asks = nullptr;
    pointer.build = [&](CWindowManagerUI&) {
        auto* root = new CContainerUI;
        asks = new CProbeUI(L"Probe", ControlFlagCursor);
        asks->SetName(L"asks");
        asks->ApplyAttributes(L"float=\"true\" pos=\"10,10,60,50\"");
        root->Add(asks);
        auto* plain = new CProbeUI;
        plain->SetName(L"plain");
        plain->ApplyAttributes(L"float=\"true\" pos=\"70,10,110,50\"");
        root->Add(plain);
        return root;
    };
    ASSERT_NE(nullptr, pointer.CreateAt(nullptr, L"pointer", WS_POPUP | WS_VISIBLE, 0, 300, 820, 120, 60));
    HWND hPointer = pointer.GetHWND();
    ::UpdateWindow(hPointer);
    auto cursorAt = [&](int x, int y, WORD hitTest) {
        POINT pt = {x, y};
        ::ClientToScreen(hPointer, &pt);
        ::SetCursorPos(pt.x, pt.y);
        Take();
        ::SendMessageW(hPointer, WM_SETCURSOR, WPARAM(hPointer), MAKELPARAM(hitTest, WM_MOUSEMOVE));
        return Take();
    };
    struct Cursor {
        const char* what;
        int x, y;
        WORD hitTest;
        Lines expected;
    };
    const Cursor rows[] = {
        {"a control that asks for the cursor", 35, 30, HTCLIENT, {L"asks:cursor"}},
        {"a control that does not", 90, 30, HTCLIENT, {}},
        {"outside the client area", 35, 30, HTCAPTION, {}},
    };
    for (const Cursor& row : rows) EXPECT_EQ(row.expected, cursorAt(row.x, row.y, row.hitTest)) << row.what;
    EXPECT_EQ(35, asks->last.ptMouse.x);
    EXPECT_EQ(30, asks->last.ptMouse.y);
    // While the mouse is captured the pressed control keeps it.
    ::SendMessageW(hPointer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 30));
    EXPECT_TRUE(pointer.manager.IsMouseCaptured());
    EXPECT_EQ(Lines{}, cursorAt(35, 30, HTCLIENT)) << "captured";
    ::SendMessageW(hPointer, WM_LBUTTONUP, 0, MAKELPARAM(90, 30));
}

// The minimum and maximum track sizes hold when the window is sized; a
// zero leaves the system's value.
TEST_F(InputWindow, TrackSizesLimitSizing)
{
    CTestWindow sized;
    ASSERT_NE(nullptr, sized.CreateAt(nullptr, L"sized", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 0, 400, 300, 250, 200));
    HWND hWnd = sized.GetHWND();
    struct Row {
        const char* what;
        SIZE min, max;
        SIZE asked, expected;
    };
    const Row rows[] = {
        {"no limits", {0, 0}, {0, 0}, {90, 80}, {90, 80}},
        {"the minimum size", {200, 150}, {0, 0}, {90, 80}, {200, 150}},
        {"only the minimum width", {200, 0}, {0, 0}, {90, 80}, {200, 80}},
        {"only the minimum height", {0, 150}, {0, 0}, {90, 80}, {90, 150}},
        {"the maximum size", {0, 0}, {300, 250}, {500, 400}, {300, 250}},
    };
    for (const Row& row : rows) {
        sized.manager.SetMinInfo(row.min.cx, row.min.cy);
        sized.manager.SetMaxInfo(row.max.cx, row.max.cy);
        ::SetWindowPos(hWnd, nullptr, 0, 0, row.asked.cx, row.asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT rc = {};
        ::GetWindowRect(hWnd, &rc);
        EXPECT_EQ(row.expected.cx, rc.right - rc.left) << row.what;
        EXPECT_EQ(row.expected.cy, rc.bottom - rc.top) << row.what;
    }
    // The message itself: only the values above 0 are written.
    struct Message {
        RECT set;       // minimum cx, cy, maximum cx, cy
        RECT expected;  // the record's four values afterwards
    };
    for (const Message& m :
         {Message{{120, 0, 0, 500}, {120, 2, 3, 500}}, Message{{0, 130, 400, 0}, {1, 130, 400, 4}}}) {
        sized.manager.SetMinInfo(m.set.left, m.set.top);
        sized.manager.SetMaxInfo(m.set.right, m.set.bottom);
        MINMAXINFO info = {};
        info.ptMinTrackSize = POINT{1, 2};
        info.ptMaxTrackSize = POINT{3, 4};
        ::SendMessageW(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(m.expected.left, info.ptMinTrackSize.x);
        EXPECT_EQ(m.expected.top, info.ptMinTrackSize.y);
        EXPECT_EQ(m.expected.right, info.ptMaxTrackSize.x);
        EXPECT_EQ(m.expected.bottom, info.ptMaxTrackSize.y);
    }
}

}  // namespace
