// The scroll bar: geometry of buttons and thumb, position and range rules,
// attributes, the repeat timer fed tick by tick, the thumb drag applied on
// the tick, rail paging, hot states, the merged asynchronous "scroll", real
// input in a window, and the twenty state images on a 32-bit DIB.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ScrollTestSupport.h"
#include "test_support.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/DialogBuilder.h"
#include "ui/core/Renderer.h"

using namespace VexaUI;
using namespace windowtest;
using namespace scrolltest;

namespace {

typedef std::vector<std::wstring> Lines;

TUIEvent Event(int type, int x = 0, int y = 0, WPARAM wParam = 0)
{
    TUIEvent event = {};
    event.Type = type;
    event.ptMouse = POINT{x, y};
    event.wParam = wParam;
    return event;
}

void Send(CScrollBarUI& bar, int type, int x = 0, int y = 0, WPARAM wParam = 0)
{
    TUIEvent event = Event(type, x, y, wParam);
    bar.HandleEvent(event);
}

void Tick(CScrollBarUI& bar)
{
    Send(bar, UIEVENT_TIMER, 0, 0, TIMER_SCROLL_REPEAT);
}

// A bar (vertical 16 x 200 at the origin unless asked otherwise) with a
// recording owner, or none.
struct OwnedBar {
    explicit OwnedBar(bool owned, bool horizontal = false, int range = 100, int pos = 0)
    {
        if (owned) bar.SetOwner(&owner);
        if (horizontal) bar.SetHorizontal(true);
        bar.SetScrollRange(range);
        bar.SetScrollPos(pos, false);
        bar.Arrange(horizontal ? RECT{0, 0, 200, 16} : RECT{0, 0, 16, 200});
    }
    CScrollLogUI owner;
    CScrollBarUI bar;
};

class Listener : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (msg.sType == L"scroll")
            lines.push_back(L"scroll:" + std::to_wstring(msg.wParam) + L":" + std::to_wstring(msg.lParam));
    }
    Lines lines;
};

struct WindowSetup : ::testing::Test {
    void SetUp() override { CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
};

using ScrollBarWindow = WindowSetup;

}  // namespace

// Buttons and thumb for each shape, range and position; all-zero thumb
// means there is none.
TEST(ScrollBarGeometry, Table)
{
    struct Row {
        const char* what;
        RECT rc;
        bool horizontal;
        bool button1;
        bool button2;
        int range;
        int pos;
        const wchar_t* button1Rect;
        const wchar_t* button2Rect;
        const wchar_t* thumb;
    };
    const int half = INT_MAX / 2;
    const Row rows[] = {
        // track 168, length 200 x 168 / 300 = 112, top 56 x 50 / 100 + 16.
        {"200 high, range 100 at 50",
         {0, 0, 16, 200},
         false,
         true,
         true,
         100,
         50,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,44,16,156"},
        {"range 1000: length 28",
         {0, 0, 16, 200},
         false,
         true,
         true,
         1000,
         50,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,23,16,51"},
        {"range 1000 at its end",
         {0, 0, 16, 200},
         false,
         true,
         true,
         1000,
         1000,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,156,16,184"},
        {"length below 16 raised to 16",
         {0, 0, 16, 200},
         false,
         true,
         true,
         100000,
         0,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,16,16,32"},
        {"range 0: thumb fills the track",
         {0, 0, 16, 200},
         false,
         true,
         true,
         0,
         0,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,16,16,184"},
        // 64-bit products: (range + length) and (track - length) x position
        // leave 32 bits here.
        {"largest range at its end",
         {0, 0, 16, 200},
         false,
         true,
         true,
         INT_MAX,
         INT_MAX,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,168,16,184"},
        {"largest range half way",
         {0, 0, 16, 200},
         false,
         true,
         true,
         INT_MAX,
         half,
         L"0,0,16,16",
         L"0,184,16,200",
         L"0,91,16,107"},
        {"a bar 60000 long: length x track leaves 32 bits",
         {0, 0, 16, 60000},
         false,
         true,
         true,
         100,
         0,
         L"0,0,16,16",
         L"0,59984,16,60000",
         L"0,16,16,59884"},
        {"no button 1", {0, 0, 16, 200}, false, false, true, 100, 50, L"0,0,0,0", L"0,184,16,200", L"0,31,16,153"},
        {"no button 2", {0, 0, 16, 200}, false, true, false, 100, 50, L"0,0,16,16", L"0,200,0,200", L"0,47,16,169"},
        {"offset bar",
         {10, 20, 26, 220},
         false,
         true,
         true,
         100,
         50,
         L"10,20,26,36",
         L"10,204,26,220",
         L"10,64,26,176"},
        {"30 high: no thumb", {0, 0, 16, 30}, false, true, true, 100, 50, L"0,0,16,15", L"0,15,16,30", L"0,0,0,0"},
        {"48 high: track 16, no thumb",
         {0, 0, 16, 48},
         false,
         true,
         true,
         100,
         0,
         L"0,0,16,16",
         L"0,32,16,48",
         L"0,0,0,0"},
        {"49 high: track 17, a thumb",
         {0, 0, 16, 49},
         false,
         true,
         true,
         100,
         0,
         L"0,0,16,16",
         L"0,33,16,49",
         L"0,16,16,32"},
        {"horizontal, range 100 at 50",
         {0, 0, 200, 16},
         true,
         true,
         true,
         100,
         50,
         L"0,0,16,16",
         L"184,0,200,16",
         L"44,0,156,16"},
        {"horizontal without button 2",
         {0, 0, 200, 16},
         true,
         true,
         false,
         100,
         50,
         L"0,0,16,16",
         L"200,0,200,0",
         L"47,0,169,16"},
        {"horizontal, 30 wide", {0, 0, 30, 16}, true, true, true, 100, 50, L"0,0,15,16", L"15,0,30,16", L"0,0,0,0"},
    };
    for (const Row& row : rows) {
        CScrollBarUI bar;
        bar.SetHorizontal(row.horizontal);
        bar.SetShowButton1(row.button1);
        bar.SetShowButton2(row.button2);
        bar.SetScrollRange(row.range);
        bar.SetScrollPos(row.pos, false);
        bar.Arrange(row.rc);
        EXPECT_EQ(row.button1Rect, RectText(bar.GetButton1Rect())) << row.what;
        EXPECT_EQ(row.button2Rect, RectText(bar.GetButton2Rect())) << row.what;
        EXPECT_EQ(row.thumb, RectText(bar.GetThumbRect())) << row.what;
    }

    // Range and position changes lay the bar out again at once.
    CScrollBarUI bar;
    bar.Arrange(RECT{0, 0, 16, 200});
    bar.SetScrollPos(50, false);
    EXPECT_EQ(L"0,44,16,156", RectText(bar.GetThumbRect()));
    bar.SetScrollRange(1000);
    EXPECT_EQ(L"0,23,16,51", RectText(bar.GetThumbRect()));
    bar.SetShowButton1(false);
    EXPECT_EQ(L"0,0,0,0", RectText(bar.GetButton1Rect()));
}

// Positions are clamped into 0..range and raised to the scroll unit; the
// line size gives way to a unit of 2 or more.
TEST(ScrollBarPosition, Table)
{
    struct Row {
        const char* what;
        int unit;
        int range;
        int set;
        int pos;
    };
    const Row rows[] = {
        {"inside", 1, 100, 50, 50},
        {"negative", 1, 100, -5, 0},
        {"beyond", 1, 100, 150, 100},
        {"unit 10 raises", 10, 100, 23, 30},
        {"unit 10 stops at the range", 10, 25, 23, 25},
        {"multiple kept", 10, 100, 20, 20},
        {"unit past the top", 7, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Row& row : rows) {
        CScrollBarUI bar;
        bar.SetScrollUnit(row.unit);
        bar.SetScrollRange(row.range);
        bar.SetScrollPos(row.set, false);
        EXPECT_EQ(row.pos, bar.GetScrollPos()) << row.what;
    }

    CScrollBarUI bar;
    EXPECT_EQ(100, bar.GetScrollRange());
    EXPECT_EQ(16, bar.GetFixedWidth());
    bar.SetScrollPos(80, false);
    bar.SetScrollRange(30);
    EXPECT_EQ(30, bar.GetScrollPos()) << "a smaller range lowers the position";
    bar.SetScrollRange(-4);
    EXPECT_EQ(0, bar.GetScrollRange());
    EXPECT_EQ(0, bar.GetScrollPos());

    EXPECT_EQ(8, bar.GetLineSize());
    bar.SetLineSize(5);
    bar.SetLineSize(-1);
    EXPECT_EQ(5, bar.GetLineSize());
    bar.SetScrollUnit(2);
    EXPECT_EQ(2, bar.GetLineSize());
    bar.SetScrollUnit(-3);
    EXPECT_EQ(2, bar.GetScrollUnit());
    bar.SetScrollUnit(1);
    EXPECT_EQ(5, bar.GetLineSize());

    // Turning: a bar without thickness across gets 16.
    bar.SetHorizontal(true);
    EXPECT_EQ(0, bar.GetFixedWidth());
    EXPECT_EQ(16, bar.GetFixedHeight());
    bar.SetHorizontal(false);
    EXPECT_EQ(16, bar.GetFixedWidth());
    EXPECT_EQ(0, bar.GetFixedHeight());
    bar.SetFixedHeight(10);
    bar.SetHorizontal(true);
    EXPECT_EQ(16, bar.GetFixedWidth()) << "a thickness already set is kept";
    EXPECT_EQ(10, bar.GetFixedHeight());
    EXPECT_EQ(&bar, bar.QueryByName(L"ScrollBar"));
    EXPECT_EQ(&bar, bar.QueryByName(L"Control"));
    EXPECT_EQ(nullptr, bar.QueryByName(L"Container"));
    EXPECT_STREQ(L"ScrollBar", bar.GetTypeName());
}

TEST(ScrollBarAttributes, Table)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* value;
        std::function<std::wstring(CScrollBarUI&)> get;
        const wchar_t* expected;
    };
    auto number = [](int v) { return std::to_wstring(v); };
    auto pos = [number](CScrollBarUI& b) { return number(b.GetScrollPos()); };
    auto shape = [number](CScrollBarUI& b) {
        return number(b.IsHorizontal()) + L" " + number(b.GetFixedWidth()) + L"x" + number(b.GetFixedHeight());
    };
    auto buttons = [number](CScrollBarUI& b) { return number(b.IsShowButton1()) + number(b.IsShowButton2()); };
    const Row rows[] = {
        {L"range", L"250", [number](CScrollBarUI& b) { return number(b.GetScrollRange()); }, L"250"},
        {L"value", L"60", pos, L"60"},
        {L"value", L"160", pos, L"100"},
        {L"linesize", L"12", [number](CScrollBarUI& b) { return number(b.GetLineSize()); }, L"12"},
        {L"scrollunit", L"30", [number](CScrollBarUI& b) { return number(b.GetScrollUnit()); }, L"30"},
        {L"hor", L"true", shape, L"1 0x16"},
        {L"hor", L"True", shape, L"0 16x0"},
        {L"showbutton1", L"false", buttons, L"01"},
        {L"showbutton2", L"no", buttons, L"10"},
        {L"showbutton2", L"true", buttons, L"11"},
        {L"width", L"12", shape, L"0 12x0"},
    };
    for (const Row& row : rows) {
        CScrollBarUI bar;
        bar.SetAttribute(row.name, row.value);
        EXPECT_EQ(row.expected, row.get(bar)) << row.name << "=" << row.value;
    }
}

// Holding a button: a line at the press, the next at the sixth tick, then
// one every tick; nothing after the release. Ticks are fed one by one.
TEST(ScrollBarTimer, RepeatFromTheSixthTick)
{
    struct Row {
        const char* what;
        bool owned;
        bool horizontal;
        POINT press;
        Lines expected;  // step@tick
    };
    const Row rows[] = {
        {"button 2", true, false, {8, 190}, {L"LineDown@0", L"LineDown@6", L"LineDown@7", L"LineDown@8"}},
        {"button 1", true, false, {8, 8}, {L"LineUp@0", L"LineUp@6", L"LineUp@7", L"LineUp@8"}},
        {"right button", true, true, {190, 8}, {L"LineRight@0", L"LineRight@6", L"LineRight@7", L"LineRight@8"}},
        {"left button", true, true, {8, 8}, {L"LineLeft@0", L"LineLeft@6", L"LineLeft@7", L"LineLeft@8"}},
        {"rail below the thumb", true, false, {8, 170}, {L"PageDown@0"}},
        {"rail above the thumb", true, false, {8, 20}, {L"PageUp@0"}},
        {"rail right of the thumb", true, true, {170, 8}, {L"PageRight@0"}},
    };
    for (const Row& row : rows) {
        OwnedBar b(row.owned, row.horizontal, 100, 50);
        Lines got;
        auto collect = [&](int tick) {
            for (const std::wstring& step : b.owner.log) got.push_back(step + L"@" + std::to_wstring(tick));
            b.owner.log.clear();
        };
        Send(b.bar, UIEVENT_BUTTONDOWN, row.press.x, row.press.y);
        collect(0);
        for (int tick = 1; tick <= 8; ++tick) {
            Tick(b.bar);
            collect(tick);
        }
        Send(b.bar, UIEVENT_BUTTONUP, row.press.x, row.press.y);
        for (int tick = 1; tick <= 8; ++tick) Tick(b.bar);
        collect(99);
        EXPECT_EQ(row.expected, got) << row.what;
        EXPECT_EQ(0u, b.bar.GetButton1State() | b.bar.GetButton2State() | b.bar.GetThumbState()) << row.what;
        EXPECT_TRUE(b.owner.events.empty()) << row.what << ": handled by the bar";
    }

    // Without an owner the bar moves itself: a line is GetLineSize, a page
    // is its own length.
    OwnedBar lone(false, false, 1000, 0);
    Send(lone.bar, UIEVENT_BUTTONDOWN, 8, 190);
    EXPECT_EQ(8, lone.bar.GetScrollPos());
    for (int tick = 1; tick <= 6; ++tick) Tick(lone.bar);
    EXPECT_EQ(16, lone.bar.GetScrollPos());
    Send(lone.bar, UIEVENT_BUTTONUP, 8, 190);
    Send(lone.bar, UIEVENT_BUTTONDOWN, 8, 150);
    EXPECT_EQ(216, lone.bar.GetScrollPos()) << "rail below the thumb: one length of 200";
    Send(lone.bar, UIEVENT_BUTTONUP, 8, 150);
    Send(lone.bar, UIEVENT_DBLCLICK, 8, 8);
    EXPECT_EQ(208, lone.bar.GetScrollPos()) << "a double click presses too";
    Send(lone.bar, UIEVENT_BUTTONUP, 8, 8);

    // A disabled bar ignores the press; other timers and events go on to
    // the owner.
    OwnedBar off(true);
    off.bar.SetEnabled(false);
    Send(off.bar, UIEVENT_BUTTONDOWN, 8, 190);
    EXPECT_TRUE(off.owner.log.empty());
    Send(off.bar, UIEVENT_TIMER, 0, 0, 11);
    Send(off.bar, UIEVENT_SCROLLWHEEL, 8, 100, 1);
    Send(off.bar, UIEVENT_KEYDOWN);
    Send(off.bar, UIEVENT_SETFOCUS);
    Send(off.bar, UIEVENT_CONTEXTMENU);
    EXPECT_EQ((std::vector<int>{UIEVENT_TIMER, UIEVENT_SCROLLWHEEL, UIEVENT_KEYDOWN}), off.owner.events);
    // Without the mouse, mouse events go to the owner untouched.
    off.bar.SetMouseEnabled(false);
    off.owner.events.clear();
    Send(off.bar, UIEVENT_BUTTONDOWN, 8, 190);
    EXPECT_EQ((std::vector<int>{UIEVENT_BUTTONDOWN}), off.owner.events);
}

// The thumb drag changes nothing while the mouse moves; the next tick moves
// the position to press position + drag x range / free length.
TEST(ScrollBarTimer, ThumbDragAppliedOnTheTick)
{
    // Range 100 at 0: thumb 16..128, free length 200 - 112 - 32 = 56.
    OwnedBar b(true, false, 100, 0);
    Send(b.bar, UIEVENT_BUTTONDOWN, 8, 50);
    EXPECT_EQ(ButtonStatePushed | ButtonStateCaptured, b.bar.GetThumbState());
    Send(b.bar, UIEVENT_MOUSEMOVE, 8, 78);
    EXPECT_TRUE(b.owner.log.empty()) << "not before the tick";
    Tick(b.bar);
    EXPECT_EQ((Lines{L"SetScrollPos(0,50)"}), b.owner.log) << "half the free length: 50";
    Send(b.bar, UIEVENT_MOUSEMOVE, 8, 22);
    Tick(b.bar);
    EXPECT_EQ(L"SetScrollPos(0,-50)", b.owner.log.back()) << "the owner's bar clamps";
    Send(b.bar, UIEVENT_BUTTONUP, 8, 22);
    EXPECT_EQ(0u, b.bar.GetThumbState());

    OwnedBar h(true, true, 100, 0);
    Send(h.bar, UIEVENT_BUTTONDOWN, 50, 8);
    Send(h.bar, UIEVENT_MOUSEMOVE, 78, 40);
    Tick(h.bar);
    EXPECT_EQ((Lines{L"SetScrollPos(50,0)"}), h.owner.log);

    // Without an owner, and with a range whose products leave 32 bits
    // (range INT_MAX: a 16-pixel thumb at 16, free length 152).
    struct Row {
        int range;
        int pressY;
        int moveY;
        int pos;
    };
    const Row rows[] = {{100, 50, 78, 50},
                        {100, 50, 500, 100},
                        {INT_MAX, 20, 470, INT_MAX},
                        {INT_MAX, 20, -530, 0},
                        {INT_MAX, 20, 25, 70640909}};
    for (const Row& row : rows) {
        OwnedBar lone(false, false, row.range, 0);
        Send(lone.bar, UIEVENT_BUTTONDOWN, 8, row.pressY);
        Send(lone.bar, UIEVENT_MOUSEMOVE, 8, row.moveY);
        EXPECT_EQ(0, lone.bar.GetScrollPos());
        Tick(lone.bar);
        EXPECT_EQ(row.pos, lone.bar.GetScrollPos()) << row.range << " moved to " << row.moveY;
    }
}

// Hot states follow the mouse; disabling clears every state.
TEST(ScrollBarMouse, HotStates)
{
    OwnedBar b(true, false, 100, 0);  // thumb 16..128
    Send(b.bar, UIEVENT_MOUSEENTER, 8, 50);
    EXPECT_EQ(ButtonStateHot, b.bar.GetButton1State());
    EXPECT_EQ(ButtonStateHot, b.bar.GetButton2State());
    EXPECT_EQ(ButtonStateHot, b.bar.GetThumbState());
    EXPECT_EQ((std::vector<int>{UIEVENT_MOUSEENTER}), b.owner.events) << "passed on";
    Send(b.bar, UIEVENT_MOUSEMOVE, 8, 150);
    EXPECT_EQ(0u, b.bar.GetThumbState());
    Send(b.bar, UIEVENT_MOUSEMOVE, 8, 100);
    EXPECT_EQ(ButtonStateHot, b.bar.GetThumbState());
    Send(b.bar, UIEVENT_MOUSELEAVE, 8, 100);
    EXPECT_EQ(ButtonStateHot, b.bar.GetThumbState()) << "still inside: not a real leave";
    EXPECT_EQ(1u, b.owner.events.size()) << "and not passed on";
    Send(b.bar, UIEVENT_MOUSELEAVE, 40, 100);
    EXPECT_EQ(0u, b.bar.GetButton1State() | b.bar.GetButton2State() | b.bar.GetThumbState());
    EXPECT_EQ(2u, b.owner.events.size());

    Send(b.bar, UIEVENT_MOUSEENTER, 8, 50);
    Send(b.bar, UIEVENT_BUTTONDOWN, 8, 8);
    EXPECT_EQ(ButtonStateHot | ButtonStatePushed, b.bar.GetButton1State());
    b.bar.SetEnabled(false);
    EXPECT_EQ(0u, b.bar.GetButton1State() | b.bar.GetButton2State() | b.bar.GetThumbState());
    Send(b.bar, UIEVENT_MOUSEENTER, 8, 50);
    EXPECT_EQ(0u, b.bar.GetThumbState()) << "a disabled bar gets no hot state";
    // Focus goes to the owner.
    b.bar.SetFocus();
    b.bar.SetVisible(false);
    EXPECT_FALSE(b.bar.IsVisible());
}

// "scroll" is asynchronous and merged: several changes before delivery give
// one notification with the latest values; "value" in a layout raises it
// once the bar has its manager.
TEST_F(ScrollBarWindow, MergedScrollNotification)
{
    CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"<Window><Container><ScrollBar name=\"bar\" value=\"40\" /></Container></Window>",
                              nullptr, nullptr, &manager);
    };
    Listener listener;
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"scroll", WS_POPUP, 0, 0, 0, 100, 300));
    window.manager.AddListener(&listener);
    auto* bar = static_cast<CScrollBarUI*>(window.manager.FindControlByName(L"bar"));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(40, bar->GetScrollPos());
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"scroll:40:0"}), listener.lines);

    listener.lines.clear();
    bar->SetScrollPos(10);
    bar->SetScrollPos(20);
    bar->SetScrollPos(30);
    EXPECT_TRUE(listener.lines.empty()) << "asynchronous";
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"scroll:30:20"}), listener.lines);

    listener.lines.clear();
    bar->SetScrollPos(30);
    bar->SetScrollPos(10, false);
    bar->SetScrollRange(5);
    EXPECT_EQ(5, bar->GetScrollPos());
    vexatest::PumpFor(50);
    EXPECT_TRUE(listener.lines.empty()) << "same value, quiet, or lowered by the range";
    bar->SetScrollPos(9);
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"scroll:5:5"}), listener.lines) << "clamped back to the same value still notifies";
}

// Real mouse messages through the window: button 2 held repeats on the real
// 50 ms timer; the rail pages toward the cursor; the wheel over the
// horizontal bar scrolls the container sideways.
TEST_F(ScrollBarWindow, RealInputRepeatsAndPages)
{
    CTestWindow window;
    CStackedContainerUI* box = nullptr;
    window.build = [&](CWindowManagerUI&) {
        box = new CStackedContainerUI;
        for (int i = 0; i < 20; ++i) {
            auto* row = new CControlUI;
            row->SetFixedHeight(50);
            row->SetFixedWidth(400);
            box->Add(row);
        }
        box->EnableScrollBar(true, true);
        return box;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"input", WS_POPUP | WS_VISIBLE, 0, 1000, 40, 216, 216));
    ::SetForegroundWindow(window.GetHWND());
    ::SetFocus(window.GetHWND());
    ::UpdateWindow(window.GetHWND());
    Pump();
    CScrollBarUI* v = box->GetVerticalScrollBar();
    CScrollBarUI* h = box->GetHorizontalScrollBar();
    ASSERT_TRUE(v->IsVisible() && h->IsVisible());
    // Content 1000 x 400 in a 200 x 200 area.
    ASSERT_EQ(L"200,0,216,200", RectText(v->GetPos()));
    ASSERT_EQ(L"0,200,200,216", RectText(h->GetPos()));
    ASSERT_EQ(800, v->GetScrollRange());
    ASSERT_EQ(200, h->GetScrollRange());

    // Other test programs share the screen: their windows lie elsewhere, and
    // the pointer goes back where it was.
    POINT cursorBefore = {0, 0};
    ::GetCursorPos(&cursorBefore);
    struct CursorBack {
        POINT pt;
        ~CursorBack() { ::SetCursorPos(pt.x, pt.y); }
    } cursorBack{cursorBefore};
    std::vector<std::pair<std::wstring, DWORD>> steps;
    box->onStep = [&](const wchar_t* name) { steps.push_back({name, ::GetTickCount()}); };
    auto send = [&](UINT msg, WPARAM wParam, int x, int y) {
        ::SendMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(x, y));
    };

    // Button 2 held until three repeats came. Timers may run late under
    // load, never early: only lower bounds are checked against the clock.
    // A late tick does not move the later ones, which stay on the timer's
    // 50 ms grid from the press: two ticks handled in a row can come closer
    // than 50 ms, but the n-th repeat never comes before the (5 + n)-th tick.
    send(WM_LBUTTONDOWN, MK_LBUTTON, 208, 192);
    ASSERT_EQ(1u, steps.size()) << "a line at the press";
    EXPECT_EQ(L"LineDown", steps[0].first);
    vexatest::PumpUntil([&] { return steps.size() >= 4; }, 5000);
    send(WM_LBUTTONUP, 0, 208, 192);
    const size_t atRelease = steps.size();
    vexatest::PumpFor(200);
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(atRelease, steps.size()) << "nothing after the release";
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].second - steps[0].second, 250u + 50u * DWORD(i - 1))
            << "repeat " << i << (i == 1 ? ": the first one at the sixth tick" : ": one a tick");
    const int lines = int(steps.size());
    const int step = window.manager.GetDefaultFontRecord()->tm.tmHeight + 8;
    EXPECT_EQ(lines * step, v->GetScrollPos());

    // The rail: a page down at the press, then, with the cursor moved above
    // the thumb, pages up from the sixth tick.
    box->SetScrollPos(SIZE{0, 0});
    steps.clear();
    POINT screen = {208, 150};
    ::ClientToScreen(window.GetHWND(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    send(WM_LBUTTONDOWN, MK_LBUTTON, 208, 150);
    ASSERT_EQ(1u, steps.size());
    EXPECT_EQ(L"PageDown", steps[0].first);
    EXPECT_EQ(200, v->GetScrollPos());
    screen = {208, 20};
    ::ClientToScreen(window.GetHWND(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    vexatest::PumpUntil([&] { return steps.size() >= 2; }, 5000);
    send(WM_LBUTTONUP, 0, 208, 20);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(L"PageUp", steps[1].first);
    EXPECT_EQ(0, v->GetScrollPos());

    // The wheel over the horizontal bar reaches the bar, which passes it to
    // its container: a line to the right. Elsewhere: a line down.
    steps.clear();
    POINT over = {100, 208};
    ::ClientToScreen(window.GetHWND(), &over);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), over.x, over.y);
    POINT inside = {100, 100};
    ::ClientToScreen(window.GetHWND(), &inside);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), inside.x, inside.y);
    ASSERT_EQ(2u, steps.size());
    EXPECT_EQ(L"LineRight", steps[0].first);
    EXPECT_EQ(L"LineDown", steps[1].first);
    EXPECT_EQ(8, h->GetScrollPos());
    EXPECT_EQ(step, v->GetScrollPos());
}

namespace {

// The twenty image descriptions as solid colours, one per part and state.
struct Palette {
    const wchar_t* part;
    DWORD normal, hot, pushed, disabled;
};
const Palette kPalette[] = {
    {L"button1", 0xFF808080, 0xFF4080FF, 0xFF003080, 0xFFD0D0D0},
    {L"button2", 0xFF707070, 0xFF3070F0, 0xFF002070, 0xFFC8C8C8},
    {L"thumb", 0xFFA0A0A0, 0xFF60A0FF, 0xFF1050C0, 0xFFE0E0E0},
    {L"rail", 0xFF505050, 0xFF2050A0, 0xFF001840, 0xFFB0B0B0},
    {L"bk", 0xFFF0F0F0, 0xFFE0ECFF, 0xFFC0D8FF, 0xFFF8F8F8},
};

std::wstring ColorImage(DWORD argb)
{
    wchar_t text[40];
    swprintf(text, 40, L"color='%08X'", argb);
    return text;
}

void ApplyPalette(CScrollBarUI& bar)
{
    const wchar_t* states[] = {L"normal", L"hot", L"pushed", L"disabled"};
    for (const Palette& p : kPalette) {
        const DWORD colors[] = {p.normal, p.hot, p.pushed, p.disabled};
        for (int s = 0; s < 4; ++s)
            bar.SetAttribute((std::wstring(p.part) + states[s] + L"image").c_str(), ColorImage(colors[s]).c_str());
    }
}

}  // namespace

// Each part draws the image of its state into its own place (a "dest" of
// the description is replaced), falling back to the normal image; the
// background and the rail grip follow the thumb's state.
TEST_F(ScrollBarWindow, TwentyStateImagesOnADib)
{
    CTestWindow window;
    CScrollBarUI* bar = nullptr;
    window.build = [&](CWindowManagerUI&) {
        bar = new CScrollBarUI;
        return bar;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"images", WS_POPUP, 0, 0, 0, 16, 200));
    ApplyPalette(*bar);
    // A dest of its own is overridden by the thumb's place.
    bar->SetThumbNormalImage((ColorImage(kPalette[2].normal) + L" dest='0,0,4,4'").c_str());
    bar->SetScrollPos(50, false);
    bar->Arrange(RECT{0, 0, 16, 200});  // thumb 44..156, grip 92..108

    auto paint = [&]() {
        LPBYTE bits = nullptr;
        HDC hdc = ::CreateCompatibleDC(nullptr);
        HBITMAP bmp = CRenderer::CreateDibSection32(hdc, 16, 200, &bits);
        HGDIOBJ old = ::SelectObject(hdc, bmp);
        const RECT all = {0, 0, 16, 200};
        bar->PaintWithCover(hdc, all, nullptr);
        ::SelectObject(hdc, old);
        int w = 0, h = 0;
        std::vector<DWORD> px = ReadPixels(bmp, w, h);
        ::DeleteObject(bmp);
        ::DeleteDC(hdc);
        std::vector<DWORD> probes;
        // bk, button 1, button 2, thumb (outside the grip), grip
        for (POINT pt : {POINT{8, 30}, POINT{8, 8}, POINT{8, 190}, POINT{8, 60}, POINT{8, 100}})
            probes.push_back(px[size_t(pt.y) * 16 + size_t(pt.x)] | 0xFF000000);
        return probes;
    };
    enum { B1, B2, TH, RA, BK };
    auto expect = [](int part, int state) {
        const Palette& p = kPalette[part];
        const DWORD colors[] = {p.normal, p.hot, p.pushed, p.disabled};
        return colors[state];
    };
    auto row = [&](int bk, int b1, int b2, int th, int ra) {
        return std::vector<DWORD>{expect(BK, bk), expect(B1, b1), expect(B2, b2), expect(TH, th), expect(RA, ra)};
    };
    enum { N, H, P, D };

    EXPECT_EQ(row(N, N, N, N, N), paint()) << "normal";
    Send(*bar, UIEVENT_MOUSEENTER, 8, 60);
    EXPECT_EQ(row(H, H, H, H, H), paint()) << "hot";
    Send(*bar, UIEVENT_BUTTONDOWN, 8, 8);
    EXPECT_EQ(row(H, P, H, H, H), paint()) << "button 1 pushed";
    Send(*bar, UIEVENT_BUTTONUP, 8, 8);
    Send(*bar, UIEVENT_BUTTONDOWN, 8, 60);
    EXPECT_EQ(row(P, H, H, P, P), paint()) << "thumb captured";
    Send(*bar, UIEVENT_BUTTONUP, 8, 60);
    bar->SetButton2HotImage(L"");
    EXPECT_EQ(row(H, H, N, H, H), paint()) << "no hot image for button 2: its normal image";
    bar->SetEnabled(false);
    EXPECT_EQ(row(D, D, D, D, D), paint()) << "disabled";

    // Colours alone fill the parts; a hidden button paints nothing.
    CScrollBarUI* plain = bar;
    for (const Palette& p : kPalette)
        for (const wchar_t* s : {L"normal", L"hot", L"pushed", L"disabled"})
            plain->SetAttribute((std::wstring(p.part) + s + L"image").c_str(), L"");
    plain->SetEnabled(true);
    plain->SetBkColor(0xFFFFFFFF);
    plain->SetAttribute(L"button1color", L" #FF112233");
    plain->SetAttribute(L"button2color", L"FF445566");
    plain->SetAttribute(L"thumbcolor", L"#FF778899");
    plain->SetShowButton2(false);
    const std::vector<DWORD> colours = paint();
    EXPECT_EQ(0xFFFFFFFFu, colours[0]);
    EXPECT_EQ(0xFF112233u, colours[1]);
    EXPECT_EQ(0xFFFFFFFFu, colours[2]) << "button 2 hidden";
    EXPECT_EQ(0xFF778899u, colours[3]);
}

// For people: five bars in the five states side by side, a horizontal bar,
// and a scrolled container with both bars, held on screen while
// VEXA_HOLD_WINDOW_MS asks for it.
TEST_F(ScrollBarWindow, StatesShownInARealWindow)
{
    CTestWindow window;
    CScrollBarUI* bars[5] = {};
    CScrollBarUI* across = nullptr;
    CStackedContainerUI* list = nullptr;
    window.build = [&](CWindowManagerUI& manager) {
        manager.AddDefaultAttributes(L"VScrollBar", L"thumbcolor=\"#FF9AA4B0\" width=\"12\"");
        manager.AddDefaultAttributes(L"HScrollBar", L"thumbcolor=\"#FF9AA4B0\" height=\"12\" showbutton1=\"false\"");
        auto* root = new CContainerUI;
        root->SetBkColor(0xFFFFFFFF);
        for (int i = 0; i < 5; ++i) {
            bars[i] = new CScrollBarUI;
            bars[i]->SetFloat(true);
            bars[i]->SetAttribute(
                L"pos", (std::to_wstring(20 + i * 36) + L",20," + std::to_wstring(36 + i * 36) + L",220").c_str());
            root->Add(bars[i]);
        }
        across = new CScrollBarUI;
        across->SetFloat(true);
        across->SetHorizontal(true);
        across->SetAttribute(L"pos", L"20,240,200,256");
        root->Add(across);
        list = new CStackedContainerUI;
        list->SetFloat(true);
        list->SetAttribute(L"pos", L"220,20,380,256");
        list->SetBkColor(0xFFFAFAFA);
        list->SetBorderColor(0xFF9AA4B0);
        list->SetBorderSize(1);
        list->SetInset(RECT{1, 1, 1, 1});
        for (int i = 0; i < 12; ++i) {
            auto* row = new CControlUI;
            row->SetFixedHeight(30);
            row->SetFixedWidth(220);
            row->SetBkColor(i % 2 ? 0xFFE8F0FF : 0xFFFFFFFF);
            list->Add(row);
        }
        root->Add(list);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"scroll bars", WS_POPUP | WS_VISIBLE, 0, 820, 700, 400, 276));
    // Bars made once the list has its manager take the window's defaults.
    list->EnableScrollBar(true, true);
    for (CScrollBarUI* bar : bars) ApplyPalette(*bar);
    ApplyPalette(*across);
    across->SetScrollPos(30, false);
    for (int i = 0; i < 5; ++i) bars[i]->SetScrollPos(20 * i, false);
    ::UpdateWindow(window.GetHWND());
    Pump();
    Send(*bars[1], UIEVENT_MOUSEENTER, bars[1]->GetPos().left + 4, bars[1]->GetThumbRect().top + 2);
    Send(*bars[2], UIEVENT_MOUSEENTER, bars[2]->GetPos().left + 4, bars[2]->GetPos().top + 100);
    Send(*bars[2], UIEVENT_BUTTONDOWN, bars[2]->GetPos().left + 4, bars[2]->GetPos().top + 4);
    Send(*bars[3], UIEVENT_BUTTONDOWN, bars[3]->GetPos().left + 4, bars[3]->GetThumbRect().top + 2);
    // The pressed looks stay put: no repeating while the window is held.
    window.manager.StopTimer(bars[2], TIMER_SCROLL_REPEAT);
    window.manager.StopTimer(bars[3], TIMER_SCROLL_REPEAT);
    bars[4]->SetEnabled(false);
    list->SetScrollPos(SIZE{20, 95});
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    Pump();

    EXPECT_EQ(12, list->GetVerticalScrollBar()->GetFixedWidth()) << "the window's VScrollBar defaults";
    EXPECT_EQ(12, list->GetHorizontalScrollBar()->GetFixedHeight()) << "and its HScrollBar defaults";
    EXPECT_FALSE(list->GetHorizontalScrollBar()->IsShowButton1());
    EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    EXPECT_TRUE(list->GetHorizontalScrollBar()->IsVisible());
    EXPECT_EQ(95, list->GetVerticalScrollBar()->GetScrollPos());

    // Read back from the manager's last picture: the disabled bar's thumb.
    int w = 0, h = 0;
    const std::vector<DWORD> px = ReadPixels(window.manager.GetOffscreenBitmap(), w, h);
    const RECT thumb = bars[4]->GetThumbRect();
    EXPECT_EQ(kPalette[2].disabled & 0xFFFFFF,
              px[size_t(thumb.top + 2) * size_t(w) + size_t(thumb.left + 2)] & 0xFFFFFF);

    const char* hold = getenv("VEXA_HOLD_WINDOW_MS");
    if (hold) vexatest::PumpFor(DWORD(atoi(hold)));
    for (int i = 2; i <= 3; ++i) Send(*bars[i], UIEVENT_BUTTONUP);
}
