// Container scrolling: the UpdateScrollBars matrix (bar sets, show and hide,
// the guard, range 0), content growing and shrinking back through real
// layout passes, positions and the line, page and end steps, the bars'
// creation with the window's defaults, the plain arrangement's scroll
// shift, and ScrollToBottom after the next paint of a real window.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ScrollTestSupport.h"
#include "test_support.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace windowtest;
using namespace scrolltest;

namespace {

typedef std::vector<std::wstring> Lines;

// Records every arrangement UpdateScrollBars asks for (with its invalidate
// flag and the guard as it stands then) and does nothing else, so that one
// call shows exactly what the update decided.
class CBarMatrixUI : public CContainerUI {
public:
    void Arrange(RECT rc, bool bNeedInvalidate = true) override
    {
        std::wstring call = L"arrange(";
        if (bNeedInvalidate) call += L"inv";
        if (m_bScrollProcess) call += bNeedInvalidate ? L",guard" : L"guard";
        calls.push_back(call + L")");
        arranged = rc;
    }
    void SetGuard(bool on) { m_bScrollProcess = on; }
    Lines calls;
    RECT arranged = {};
};

std::wstring BarText(CScrollBarUI* bar)
{
    if (!bar) return L"none";
    return std::wstring(bar->IsVisible() ? L"shown" : L"hidden") + L" r" + std::to_wstring(bar->GetScrollRange()) +
           L" p" + std::to_wstring(bar->GetScrollPos()) + L" @" + RectText(bar->GetPos());
}

std::wstring Join(const Lines& lines)
{
    std::wstring out;
    for (const std::wstring& line : lines) out += (out.empty() ? L"" : L" ") + line;
    return out;
}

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

using ContainerScrollWindow = WindowSetup;

}  // namespace

// One UpdateScrollBars call per row on a 300 x 300 container with 16-pixel
// bars: the bars before (present, shown, range, position) and the guard,
// the area and content given, and what the bars and the container's
// re-arrangements are afterwards.
TEST(UpdateScrollBars, Matrix)
{
    struct Bar {
        bool present;
        bool shown;
        int range;
        int pos;
    };
    const Bar none = {false, false, 0, 0};
    const Bar hidden = {true, false, 0, 0};
    struct Row {
        const char* what;
        Bar v;
        Bar h;
        bool guard;
        RECT area;
        int cx;
        int cy;
        const wchar_t* vAfter;
        const wchar_t* hAfter;
        const wchar_t* calls;
    };
    const RECT full = {0, 0, 300, 300};
    const RECT lessV = {0, 0, 284, 300};
    const RECT lessH = {0, 0, 300, 284};
    const RECT lessBoth = {0, 0, 284, 284};
    const Row rows[] = {
        {"no bar", none, none, false, full, 900, 900, L"none", L"none", L""},
        // Only the vertical bar.
        {"taller content shows the bar", hidden, none, false, full, 300, 500, L"shown r200 p0 @0,0,0,0", L"none",
         L"arrange(inv,guard)"},
        {"content that fits leaves it hidden", hidden, none, false, full, 300, 300, L"hidden r0 p0 @0,0,0,0", L"none",
         L""},
        {"content shrinks back: hidden and reset",
         {true, true, 200, 50},
         none,
         false,
         lessV,
         284,
         250,
         L"hidden r0 p0 @0,0,0,0",
         L"none",
         L"arrange(inv)"},
        {"the guard keeps it, range |d|",
         {true, true, 200, 50},
         none,
         true,
         lessV,
         284,
         250,
         L"shown r50 p50 @284,0,300,300",
         L"none",
         L""},
        {"range below the position",
         {true, true, 200, 150},
         none,
         false,
         lessV,
         284,
         400,
         L"shown r100 p100 @284,0,300,300",
         L"none",
         L"arrange()"},
        {"range above the position",
         {true, true, 200, 50},
         none,
         false,
         lessV,
         284,
         400,
         L"shown r100 p50 @284,0,300,300",
         L"none",
         L""},
        {"same range: only placed",
         {true, true, 200, 50},
         none,
         false,
         lessV,
         284,
         500,
         L"shown r200 p50 @284,0,300,300",
         L"none",
         L""},
        {"range 0 under the guard hides",
         {true, true, 10, 10},
         none,
         true,
         lessV,
         284,
         300,
         L"hidden r0 p0 @284,0,300,300",
         L"none",
         L"arrange(guard)"},
        // Only the horizontal bar.
        {"wider content shows it", none, hidden, false, full, 500, 300, L"none", L"shown r200 p0 @0,0,0,0",
         L"arrange(inv,guard)"},
        {"narrower content hides it",
         none,
         {true, true, 200, 50},
         false,
         lessH,
         250,
         284,
         L"none",
         L"hidden r0 p0 @0,0,0,0",
         L"arrange(inv)"},
        {"horizontal range shrinks",
         none,
         {true, true, 200, 20},
         false,
         lessH,
         400,
         284,
         L"none",
         L"shown r100 p20 @0,284,300,300",
         L""},
        {"horizontal range 0 under the guard",
         none,
         {true, true, 5, 0},
         true,
         lessH,
         300,
         284,
         L"none",
         L"hidden r0 p0 @0,284,300,300",
         L""},
        // Both bars.
        {"both: only wider", hidden, hidden, false, full, 400, 200, L"hidden r0 p0 @0,0,0,0",
         L"shown r100 p0 @0,284,300,300", L"arrange(inv)"},
        {"both: only taller", hidden, hidden, false, full, 200, 500, L"shown r200 p0 @0,0,0,0",
         L"hidden r0 p0 @0,0,0,0", L"arrange(inv,guard)"},
        {"both: wider and taller", hidden, hidden, false, full, 400, 500, L"shown r216 p0 @0,0,0,0",
         L"shown r116 p0 @0,284,284,300", L"arrange(inv,guard)"},
        {"both: content fits again",
         {true, true, 216, 100},
         {true, true, 116, 30},
         false,
         lessBoth,
         200,
         200,
         L"hidden r0 p0 @0,0,0,0",
         L"hidden r116 p30 @0,0,0,0",
         L"arrange(inv)"},
        {"both: shorter content under the position",
         {true, true, 216, 100},
         {true, true, 116, 0},
         false,
         lessBoth,
         400,
         300,
         L"shown r16 p16 @284,0,300,284",
         L"shown r116 p0 @0,284,284,300",
         L"arrange()"},
        {"both: the guard keeps the vertical bar",
         {true, true, 216, 0},
         {true, true, 116, 0},
         true,
         lessBoth,
         400,
         250,
         L"shown r34 p0 @284,0,300,284",
         L"shown r116 p0 @0,284,284,300",
         L""},
        {"both: the horizontal bar appears under a shown vertical one",
         {true, true, 200, 0},
         hidden,
         false,
         lessV,
         400,
         500,
         L"shown r216 p0 @284,0,300,284",
         L"shown r116 p0 @0,284,284,300",
         L"arrange()"},
        {"both: fits less the vertical bar, horizontal range kept",
         hidden,
         {true, true, 100, 10},
         false,
         lessH,
         400,
         200,
         L"hidden r0 p0 @0,0,0,0",
         L"shown r100 p10 @0,284,300,300",
         L""},
        {"both: vertical hidden, horizontal range back to the area",
         hidden,
         {true, true, 100, 10},
         false,
         lessH,
         300,
         200,
         L"hidden r0 p0 @0,0,0,0",
         L"hidden r100 p10 @0,0,0,0",
         L""},
    };
    for (const Row& row : rows) {
        CBarMatrixUI c;
        c.CControlUI::Arrange(full, false);
        c.EnableScrollBar(row.v.present, row.h.present);
        auto setUp = [](CScrollBarUI* bar, const Bar& state) {
            if (!bar) return;
            bar->SetVisible(state.shown);
            bar->SetScrollRange(state.range);
            bar->SetScrollPos(state.pos, false);
        };
        setUp(c.GetVerticalScrollBar(), row.v);
        setUp(c.GetHorizontalScrollBar(), row.h);
        c.SetGuard(row.guard);
        c.calls.clear();
        c.UpdateScrollBars(row.area, row.cx, row.cy);
        EXPECT_EQ(row.vAfter, BarText(c.GetVerticalScrollBar())) << row.what;
        EXPECT_EQ(row.hAfter, BarText(c.GetHorizontalScrollBar())) << row.what;
        EXPECT_EQ(row.calls, Join(c.calls)) << row.what;
        if (!c.calls.empty()) {
            EXPECT_EQ(L"0,0,300,300", RectText(c.arranged)) << row.what << ": at its own place";
        }
    }
}

// Real layout passes: a bar shown by taller content stays through the pass
// its own appearance causes; content shrinking back hides it; a range that
// shrinks under the position moves the content with it.
TEST(UpdateScrollBars, ContentGrowsAndShrinksBack)
{
    CStackedContainerUI c;
    auto rows = [&c](int count) {
        while (c.GetCount() > count) c.RemoveAt(c.GetCount() - 1);
        while (c.GetCount() < count) {
            auto* row = new CControlUI;
            row->SetFixedHeight(50);
            c.Add(row);
        }
        c.SetManager(nullptr, nullptr, false);
    };
    c.EnableScrollBar(true, false);
    CScrollBarUI* bar = c.GetVerticalScrollBar();
    const RECT place = {0, 0, 300, 300};

    rows(10);
    c.Arrange(place);
    EXPECT_EQ(L"shown r200 p0 @284,0,300,300", BarText(bar)) << "a new bar is shown and kept";
    EXPECT_EQ(1, c.passes);
    EXPECT_EQ(L"0,450,284,500", RectText(c.GetItemAt(9)->GetPos()));

    rows(5);
    c.passes = 0;
    c.Arrange(place);
    EXPECT_EQ(L"hidden r0 p0 @284,0,300,300", BarText(bar));
    EXPECT_EQ(2, c.passes) << "hiding lays the content out again, full width";
    EXPECT_EQ(L"0,200,300,250", RectText(c.GetItemAt(4)->GetPos()));

    rows(10);
    c.passes = 0;
    c.Arrange(place);
    EXPECT_EQ(L"shown r200 p0 @284,0,300,300", BarText(bar));
    EXPECT_EQ(2, c.passes);

    // Scrolled to 150, then two rows go: range 100, the position follows
    // and the rows are laid out at the new position.
    c.SetScrollPos(SIZE{0, 150});
    EXPECT_EQ(L"0,-150,284,-100", RectText(c.GetItemAt(0)->GetPos()));
    rows(8);
    c.passes = 0;
    c.Arrange(place);
    EXPECT_EQ(L"shown r100 p100 @284,0,300,300", BarText(bar));
    EXPECT_EQ(2, c.passes);
    EXPECT_EQ(L"0,-100,284,-50", RectText(c.GetItemAt(0)->GetPos()));
    EXPECT_EQ(300, c.GetItemAt(7)->GetPos().bottom) << "the last row ends at the bottom";
}

// Positions: clamped by the bars, children moved by the clamped difference
// (floating and hidden ones stay), the steps' sizes.
TEST_F(ContainerScrollWindow, PositionsAndSteps)
{
    CTestWindow window;
    CStackedContainerUI* c = nullptr;
    CControlUI* floating = nullptr;
    CControlUI* hiddenRow = nullptr;
    window.build = [&](CWindowManagerUI&) {
        c = new CStackedContainerUI;
        for (int i = 0; i < 20; ++i) {
            auto* row = new CControlUI;
            row->SetFixedHeight(50);
            row->SetFixedWidth(i == 0 ? 500 : 0);
            c->Add(row);
        }
        floating = new CControlUI;
        floating->SetFloat(true);
        floating->SetFixedWidth(10);
        floating->SetFixedHeight(10);
        c->Add(floating);
        hiddenRow = new CControlUI;
        hiddenRow->SetVisible(false);
        c->Add(hiddenRow);
        return c;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"steps", WS_POPUP, 0, 0, 0, 300, 300));
    // The line step follows the default font's measured height.
    window.manager.SetDefaultFont(L"Tahoma", 9, false, false, false, false);
    const int measured = window.manager.GetDefaultFontRecord()->tm.tmHeight;
    ASSERT_GT(measured, 0);
    c->SetInset(RECT{0, 10, 0, 10});
    c->EnableScrollBar(true, true);
    c->Arrange(RECT{0, 0, 300, 300});
    CScrollBarUI* v = c->GetVerticalScrollBar();
    CScrollBarUI* h = c->GetHorizontalScrollBar();
    // Content 500 x 1000 in 284 x 264.
    ASSERT_EQ(L"shown r736 p0 @284,10,300,274", BarText(v));
    ASSERT_EQ(L"shown r216 p0 @0,274,284,290", BarText(h));
    Listener listener;
    window.manager.AddListener(&listener);
    CControlUI* first = c->GetItemAt(0);
    c->LineDown();
    EXPECT_EQ(measured + 8, c->GetScrollPos().cy);
    c->ScrollToTop();
    // No face here measures exactly 12 pixels (Wine's metrics jump from 11
    // to 13), so the record the step is read from is given that height.
    window.manager.GetDefaultFontRecord()->tm.tmHeight = 12;

    struct Row {
        const char* what;
        std::function<void()> step;
        int x;
        int y;
    };
    const Row rows[] = {
        {"LineDown: 12-high font + 8", [&] { c->LineDown(); }, 0, 20},
        {"PageDown: 300 - 10 - 10 - 16", [&] { c->PageDown(); }, 0, 284},
        {"PageUp", [&] { c->PageUp(); }, 0, 20},
        {"LineUp", [&] { c->LineUp(); }, 0, 0},
        {"LineUp at 0", [&] { c->LineUp(); }, 0, 0},
        {"LineRight: 8", [&] { c->LineRight(); }, 8, 0},
        {"PageRight: 300 - 16", [&] { c->PageRight(); }, 216, 0},
        {"PageLeft", [&] { c->PageLeft(); }, 0, 0},
        {"EndRight", [&] { c->EndRight(); }, 216, 0},
        {"LineLeft", [&] { c->LineLeft(); }, 208, 0},
        {"HomeLeft", [&] { c->HomeLeft(); }, 0, 0},
        {"beyond the ranges",
         [&] {
             c->SetScrollPos(SIZE{5000, 5000});
         },
         216, 736},
        {"ScrollToTop", [&] { c->ScrollToTop(); }, 216, 0},
        {"negative",
         [&] {
             c->SetScrollPos(SIZE{-5, -5});
         },
         0, 0},
    };
    for (const Row& row : rows) {
        row.step();
        EXPECT_EQ(row.x, c->GetScrollPos().cx) << row.what;
        EXPECT_EQ(row.y, c->GetScrollPos().cy) << row.what;
        EXPECT_EQ(-row.x, first->GetPos().left) << row.what << ": children follow";
        EXPECT_EQ(10 - row.y, first->GetPos().top) << row.what;
    }
    EXPECT_EQ(L"0,0,10,10", RectText(floating->GetPos())) << "floating children stay";
    EXPECT_EQ(L"0,0,0,0", RectText(hiddenRow->GetPos())) << "hidden children stay";

    // Scroll units replace the line steps.
    v->SetScrollUnit(30);
    h->SetScrollUnit(25);
    c->LineDown();
    c->LineRight();
    EXPECT_EQ(30, c->GetScrollPos().cy);
    EXPECT_EQ(25, c->GetScrollPos().cx);
    c->SetScrollPos(SIZE{0, 0});

    // Each change notifies through the bar; one notification per bar for
    // several changes.
    vexatest::PumpFor(50);
    listener.lines.clear();
    c->LineDown();
    c->LineDown();
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"scroll:60:30"}), listener.lines);
    listener.lines.clear();
    c->SetScrollPos(SIZE{0, 90}, false);
    vexatest::PumpFor(50);
    EXPECT_TRUE(listener.lines.empty()) << "quiet";

    // A hidden bar counts as position and range 0 and is not moved.
    v->SetVisible(false);
    EXPECT_EQ(0, c->GetScrollPos().cy);
    EXPECT_EQ(0, c->GetScrollRange().cy);
    const int before = first->GetPos().top;
    c->LineDown();
    EXPECT_EQ(before, first->GetPos().top);
    EXPECT_EQ(90, v->GetScrollPos());

    // Steps near the largest range do not wrap.
    v->SetVisible(true);
    v->SetScrollUnit(1);
    v->SetScrollRange(INT_MAX);
    v->SetScrollPos(INT_MAX - 5, false);
    c->LineDown();
    EXPECT_EQ(INT_MAX, v->GetScrollPos());
    c->PageDown();
    EXPECT_EQ(INT_MAX, v->GetScrollPos());
}

// Without a manager the line step is 8; the bars are made once each, with
// range 0, owned, and with the window's defaults only when a manager exists.
TEST_F(ContainerScrollWindow, BarsAndTheirDefaults)
{
    CContainerUI lone;
    lone.EnableScrollBar(true, true);
    CScrollBarUI* v = lone.GetVerticalScrollBar();
    CScrollBarUI* h = lone.GetHorizontalScrollBar();
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, h);
    lone.EnableScrollBar(true, true);
    EXPECT_EQ(v, lone.GetVerticalScrollBar()) << "made once";
    EXPECT_EQ(h, lone.GetHorizontalScrollBar());
    EXPECT_EQ(L"shown r0 p0 @0,0,0,0", BarText(v));
    EXPECT_FALSE(v->IsHorizontal());
    EXPECT_TRUE(h->IsHorizontal());
    EXPECT_EQ(&lone, v->GetOwner());
    EXPECT_EQ(&lone, h->GetOwner());
    EXPECT_EQ(16, h->GetFixedHeight());
    v->SetScrollRange(100);
    lone.LineDown();
    EXPECT_EQ(8, v->GetScrollPos());
    static int gone;
    gone = 0;
    v->DestroyHandlers += MakeStaticDelegate([](void*) {
        ++gone;
        return true;
    });
    lone.EnableScrollBar(false, true);
    EXPECT_EQ(1, gone);
    EXPECT_EQ(nullptr, lone.GetVerticalScrollBar());
    EXPECT_EQ(h, lone.GetHorizontalScrollBar());

    CTestWindow window;
    CContainerUI* c = nullptr;
    window.build = [&](CWindowManagerUI& manager) {
        manager.AddDefaultAttributes(L"VScrollBar", L"width=\"9\" linesize=\"3\"");
        manager.AddDefaultAttributes(L"HScrollBar", L"height=\"7\" showbutton2=\"false\"");
        c = new CContainerUI;
        return c;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"defaults", WS_POPUP, 0, 0, 0, 100, 100));
    c->SetAttribute(L"vscrollbar", L"true");
    c->SetAttribute(L"hscrollbar", L"true");
    EXPECT_EQ(9, c->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(3, c->GetVerticalScrollBar()->GetLineSize());
    EXPECT_EQ(7, c->GetHorizontalScrollBar()->GetFixedHeight());
    EXPECT_FALSE(c->GetHorizontalScrollBar()->IsShowButton2());
    EXPECT_EQ(&window.manager, c->GetVerticalScrollBar()->GetManager());

    // From a layout file: the "Default" elements of the two class keys, and
    // a style that counts only after the bar exists.
    CTestWindow built;
    built.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"<Window>"
                              L"<Default name=\"VScrollBar\" value=\"width=&quot;9&quot; linesize=&quot;3&quot;\"/>"
                              L"<Default name=\"HScrollBar\" value=\"height=&quot;7&quot;\"/>"
                              L"<Container>"
                              L"<Container name=\"both\" vscrollbar=\"true\" hscrollbar=\"true\"/>"
                              L"<Container name=\"early\" vscrollbarstyle=\"width=&quot;5&quot;\" vscrollbar=\"true\"/>"
                              L"<Container name=\"late\" vscrollbar=\"true\" vscrollbarstyle=\"width=&quot;5&quot; "
                              L"scrollunit=&quot;4&quot;\"/>"
                              L"</Container></Window>",
                              nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, built.CreateAt(nullptr, L"layout", WS_POPUP, 0, 0, 0, 100, 100));
    auto bars = [&built](const wchar_t* name) {
        auto* box = static_cast<CContainerUI*>(built.manager.FindControlByName(name));
        EXPECT_NE(nullptr, box) << name;
        return box;
    };
    EXPECT_EQ(9, bars(L"both")->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(3, bars(L"both")->GetVerticalScrollBar()->GetLineSize());
    EXPECT_EQ(7, bars(L"both")->GetHorizontalScrollBar()->GetFixedHeight());
    EXPECT_EQ(bars(L"both"), bars(L"both")->GetVerticalScrollBar()->GetParent()) << "bound with its container";
    EXPECT_EQ(9, bars(L"early")->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(5, bars(L"late")->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(4, bars(L"late")->GetVerticalScrollBar()->GetLineSize());
}

// The plain arrangement: children cover the whole scrollable content shifted
// by the positions; a new size sets the ranges of visible bars back to 0.
TEST(ContainerArrange, ScrollShiftAndNewSize)
{
    CContainerUI c;
    auto* child = new CControlUI;
    c.Add(child);
    c.SetManager(nullptr, nullptr, false);
    c.EnableScrollBar(true, true);
    c.GetVerticalScrollBar()->SetScrollRange(100);
    c.GetVerticalScrollBar()->SetScrollPos(40, false);
    c.GetHorizontalScrollBar()->SetScrollRange(50);
    c.GetHorizontalScrollBar()->SetScrollPos(10, false);
    c.CControlUI::Arrange(RECT{0, 0, 200, 200});
    c.Arrange(RECT{0, 0, 200, 200});
    // Area 184 x 184, content 234 x 284, shifted by (10, 40).
    EXPECT_EQ(L"-10,-40,224,244", RectText(child->GetPos()));
    EXPECT_EQ(L"0,0,184,184", RectText(c.GetClientPos()));
    EXPECT_EQ(100, c.GetScrollRange().cy) << "the same size keeps the ranges";

    c.Arrange(RECT{0, 0, 200, 150});
    EXPECT_EQ(0, c.GetScrollRange().cy) << "a new height resets the vertical range";
    EXPECT_EQ(0, c.GetScrollPos().cy);
    EXPECT_EQ(50, c.GetScrollRange().cx) << "the width did not change";
    c.Arrange(RECT{0, 0, 250, 150});
    EXPECT_EQ(0, c.GetScrollRange().cx);
    EXPECT_EQ(L"0,0,234,134", RectText(child->GetPos()));
}

// ScrollToBottom right after adding rows: nothing moves until the next
// paint has laid the new content out; then the last row ends at the
// bottom, with one "scroll" for it.
TEST_F(ContainerScrollWindow, ScrollToBottomAfterTheNextPaint)
{
    CTestWindow window;
    CStackedContainerUI* c = nullptr;
    window.build = [&](CWindowManagerUI&) {
        c = new CStackedContainerUI;
        for (int i = 0; i < 3; ++i) {
            auto* row = new CControlUI;
            row->SetFixedHeight(50);
            c->Add(row);
        }
        return c;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"bottom", WS_POPUP | WS_VISIBLE, 0, 1000, 300, 200, 300));
    c->EnableScrollBar(true, false);
    ::UpdateWindow(window.GetHWND());
    Pump();
    CScrollBarUI* bar = c->GetVerticalScrollBar();
    ASSERT_FALSE(bar->IsVisible()) << "three rows fit";
    Listener listener;
    window.manager.AddListener(&listener);

    for (int i = 0; i < 10; ++i) {
        auto* row = new CControlUI;
        row->SetFixedHeight(50);
        row->SetBkColor(i % 2 ? 0xFF336699 : 0xFF99CCFF);
        c->Add(row);
    }
    c->ScrollToBottom();
    EXPECT_EQ(0, c->GetScrollRange().cy) << "not laid out yet";
    EXPECT_EQ(0, c->GetScrollPos().cy);

    ASSERT_TRUE(vexatest::PumpUntil([&] { return bar->GetScrollPos() != 0; }));
    // Thirteen rows of 50 in 300: range 350.
    EXPECT_EQ(350, bar->GetScrollRange());
    EXPECT_EQ(350, bar->GetScrollPos());
    EXPECT_EQ(300, c->GetItemAt(12)->GetPos().bottom);
    EXPECT_EQ(-350, c->GetItemAt(0)->GetPos().top);
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"scroll:350:0"}), listener.lines);

    // Done once: later paints leave a position chosen by hand alone.
    c->SetScrollPos(SIZE{0, 100});
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    Pump();
    EXPECT_EQ(100, bar->GetScrollPos());

    // Without a manager nothing is waited for.
    CContainerUI lone;
    lone.ScrollToBottom();
    EXPECT_EQ(0, lone.GetScrollPos().cy);
}
