// Input driven by real window messages: hover and leave order with the
// mouse-leave listeners, capture, the right button and the context menu,
// Tab and shortcut keys, the wheel, tooltips and reflection to children.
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
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"input", WS_POPUP | WS_VISIBLE, 0, 50, 50, 300, 200));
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
        {"press on b (already focused)", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 30), {L"b:enter", L"b:move", L"b:down"}},
        {"captured: moves over c still go to b", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(220, 30), {L"b:move"}},
        {"release over c goes to b", WM_LBUTTONUP, 0, MAKELPARAM(220, 30), {L"b:up"}},
        {"free again: hover moves to c", WM_MOUSEMOVE, 0, MAKELPARAM(221, 30),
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
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == c; }, 2000));

    // FocusOnNextPaint: the first stop has no focus until the paint.
    Take();
    window.manager.FocusOnNextPaint(b);
    EXPECT_EQ(nullptr, window.manager.GetFocus());
    EXPECT_EQ((Lines{L"c:killfocus<-b"}), Take());
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == b; }, 2000));
    EXPECT_EQ((Lines{L"b:setfocus"}), Take());
    window.manager.FocusOnNextPaint(d);
    EXPECT_EQ(c, window.manager.GetFocus()) << "the stop before it, until the paint";
    EXPECT_TRUE(vexatest::PumpUntil([&] { return window.manager.GetFocus() == d; }, 2000));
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
    HWND child = ::CreateWindowExW(0, L"VexaReflectChild", L"", WS_CHILD, 0, 0, 10, 10, hWnd, nullptr,
                                   wc.hInstance, nullptr);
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

}  // namespace
