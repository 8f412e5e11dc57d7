// Separator drags: the one-axis rules as a table, then real mouse messages
// through a window manager in both modes, stopping at the min and max, with
// the preview drawn over the finished window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/WindowTestSupport.h"
#include "LayoutTestSupport.h"
#include "ui/controls/HorizontalLayout.h"
#include "ui/controls/LayoutSeparator.h"
#include "ui/controls/VerticalLayout.h"

using namespace VexaUI;
using namespace windowtest;
using layouttest::Describe;

namespace {

// Calls DragSeparatorSpan directly, with no window, so a failure here points at the arithmetic and
// not at message handling. Rows come in pairs around an edge or a limit: one where the drag is
// taken and one where it is refused.
TEST(SeparatorDrag, OneAxisRules)
{
    struct Row {
        const char* what;
        // The sign of sep picks the edge: 4 drags farEdge, -4 drags nearEdge, and the size is the
        // strip's thickness. point is the mouse after the step, so in the first row the mouse came
        // from 108 - 10 = 98, inside the strip 96 to 100.
        int sep, point, delta;
        TSeparatorSpan in;
        bool moved;
        TSeparatorSpan out;
    };
    // Min 60, max 140 throughout.
    const Row rows[] = {
        {"far edge: down from inside the strip", 4, 108, 10, {0, 100}, true, {0, 110}},
        {"far edge: down while above the strip", 4, 90, 5, {0, 100}, false, {0, 100}},
        {"far edge: up while below the edge", 4, 105, -5, {0, 100}, false, {0, 100}},
        {"far edge: up at the edge", 4, 100, -5, {0, 100}, true, {0, 95}},
        {"far edge: below the min stops at the min", 4, 50, -50, {0, 100}, true, {0, 60}},
        {"far edge: at the min, shrinking further", 4, 55, -5, {0, 60}, false, {0, 60}},
        {"far edge: at the min, growing again", 4, 65, 5, {0, 60}, true, {0, 65}},
        {"far edge: past the max stops at the max", 4, 160, 60, {0, 100}, true, {0, 140}},
        {"far edge: at the max, growing further", 4, 145, 5, {0, 140}, false, {0, 140}},
        {"near edge: up from inside the strip", -4, 99, -5, {100, 200}, true, {95, 200}},
        {"near edge: up while below the strip", -4, 110, -5, {100, 200}, false, {100, 200}},
        {"near edge: down while above the edge", -4, 95, 5, {100, 200}, false, {100, 200}},
        {"near edge: down stops at the min", -4, 150, 50, {100, 200}, true, {140, 200}},
        {"near edge: up stops at the max", -4, 40, -60, {100, 200}, true, {60, 200}},
        {"near edge: at the max, growing further", -4, 55, -5, {60, 200}, false, {60, 200}},
    };
    for (const Row& row : rows) {
        // The span is changed in place, so each row works on a copy. Both edges are compared even
        // when the drag is refused, which also proves that a refused step leaves the span as it
        // was.
        TSeparatorSpan span = row.in;
        EXPECT_EQ(row.moved, DragSeparatorSpan(row.sep, row.point, row.delta, 60, 140, span)) << row.what;
        EXPECT_EQ(row.out.nearEdge, span.nearEdge) << row.what;
        EXPECT_EQ(row.out.farEdge, span.farEdge) << row.what;
    }
}

// A 300 x 200 window whose root layout holds a resizable panel (green) and a
// stretching neighbour (blue).
class SeparatorWindow : public ::testing::Test {
protected:
    // Root sets the axis along which the two children are stacked, and panelFirst sets the side
    // the panel takes. It returns void because the ASSERT macros need that.
    template <class Root, class Panel>
    void Open(bool panelFirst, const wchar_t* panelAttributes)
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [=](CWindowManagerUI&) {
            // The locals panel and rest hide the fixture's members of the same name. The members
            // are filled after CreateAt by a lookup by name, so they point at the controls the
            // window really uses.
            auto* root = new Root;
            auto* panel = new Panel;
            panel->SetName(L"panel");
            panel->ApplyAttributes(panelAttributes);
            panel->SetBkColor(0xFF00FF00);
            auto* rest = new CControlUI;
            rest->SetName(L"rest");
            rest->SetBkColor(0xFF0000FF);
            root->Add(panelFirst ? static_cast<CControlUI*>(panel) : rest);
            root->Add(panelFirst ? rest : static_cast<CControlUI*>(panel));
            return root;
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"separator", WS_POPUP | WS_VISIBLE, 0,
                                           LeftClearOfThePointer(40, 40, 300, 200), 40, 300, 200));
        Paint();
        panel = window.manager.FindControlByName(L"panel");
        rest = window.manager.FindControlByName(L"rest");
        ASSERT_NE(nullptr, panel);
        ASSERT_NE(nullptr, rest);
    }
    // SendMessage calls the window procedure directly and returns when the message is handled, so
    // the pointer itself does not move. The button flag is left out on release, since the button
    // is then already up.
    void Send(UINT msg, int x, int y)
    {
        ::SendMessageW(window.GetHWND(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    // Lays out and paints what is pending, as the next WM_PAINT does.
    void Paint()
    {
        ::UpdateWindow(window.GetHWND());
        Pump();
    }
    // Reads the manager's offscreen bitmap and not the screen, so Paint() has to run first for a
    // change to be seen. The mask drops the top byte, leaving 0xRRGGBB to compare.
    DWORD Pixel(int x, int y)
    {
        int width = 0, height = 0;
        const std::vector<DWORD> px = ReadPixels(window.manager.GetOffscreenBitmap(), width, height);
        return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    }

    CTestWindow window;
    CControlUI* panel = nullptr;
    CControlUI* rest = nullptr;
};

// A pure colour under the 0xAA black preview keeps 0x55 of its 0xFF (±1).
bool IsPreviewOver(DWORD pure, DWORD rgb)
{
    // Checks blue, green and red in turn. The colour passed as pure must have channels of 0 or
    // 0xFF, because any other value would also be expected to come out as 0x55.
    for (int shift = 0; shift < 24; shift += 8) {
        const int want = ((pure >> shift) & 0xFF) != 0 ? 0x55 : 0;
        const int got = int((rgb >> shift) & 0xFF);
        if (got < want - 1 || got > want + 1) return false;
    }
    return true;
}

bool IsPreviewOverBlue(DWORD rgb)
{
    return IsPreviewOver(0x0000FF, rgb);
}

// In preview mode the fixed height follows the mouse at once, while the positions of both controls
// stay put until the button is released. The steps build on one another, so their order matters.
TEST_F(SeparatorWindow, VerticalPreviewFollowsTheMouseAndResizesOnRelease)
{
    Open<CVerticalLayoutUI, CVerticalLayoutUI>(true,
                                               L"height=\"100\" sepheight=\"4\" minheight=\"60\" maxheight=\"140\"");
    // A panel 100 high with a strip of 4 has its strip on rows 96 to 99. That is why 98 counts as
    // inside and 95 as outside below.
    ASSERT_EQ(Describe(RECT{0, 0, 300, 100}), Describe(panel->GetPos()));
    ASSERT_EQ(Describe(RECT{0, 100, 300, 200}), Describe(rest->GetPos()));

    // The manager asks for the cursor of a control that wants it; over the
    // strip that is the resize cursor. (The event is handed over directly:
    // moving the shared pointer would disturb the windows of other tests.)
    EXPECT_EQ(ControlFlagCursor, panel->GetInputFlags());
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    TUIEvent cursor = {};
    cursor.Type = UIEVENT_SETCURSOR;
    cursor.pSender = panel;
    cursor.ptMouse = POINT{150, 98};
    panel->DispatchEvent(cursor);
    // LoadCursorW hands out the same shared handle for a system cursor each time, so comparing
    // handles is enough. The arrow set beforehand makes sure the resize cursor comes from this
    // event.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZENS), ::GetCursor());
    cursor.ptMouse = POINT{150, 95};
    panel->DispatchEvent(cursor);
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), ::GetCursor()) << "above the strip";

    struct Step {
        const char* what;
        UINT msg;
        int y;
        int fixedHeight;    // the height the drag has reached
        int previewBottom;  // bottom of the dark strip, 0 for none
    };
    // Each delta runs from the previous mouse position, even if that move was ignored: 139 comes
    // after 150, so the step is -11 and 140 becomes 129. Likewise 62 after 10 gives +52, and 60
    // becomes 112.
    const Step steps[] = {
        {"press in the strip", WM_LBUTTONDOWN, 98, 100, 100},
        {"down by 20", WM_MOUSEMOVE, 118, 120, 120},
        {"far down stops at the max", WM_MOUSEMOVE, 198, 140, 140},
        {"further down is ignored", WM_MOUSEMOVE, 199, 140, 140},
        {"up while below the edge is ignored", WM_MOUSEMOVE, 150, 140, 140},
        {"back over the edge: up by the last step", WM_MOUSEMOVE, 139, 129, 129},
        {"far up stops at the min", WM_MOUSEMOVE, 20, 60, 60},
        {"further up is ignored", WM_MOUSEMOVE, 10, 60, 60},
        {"down again into the strip", WM_MOUSEMOVE, 62, 112, 112},
    };
    for (const Step& step : steps) {
        Send(step.msg, 150, step.y);
        Paint();
        EXPECT_EQ(step.fixedHeight, panel->GetFixedHeight()) << step.what;
        EXPECT_EQ(100, panel->GetPos().bottom) << step.what << ": only the preview moves";
        EXPECT_EQ(100, rest->GetPos().top) << step.what;
        // The strip covers the four rows above b, so b - 2 lies in it and b - 6 lies just above
        // it. For b = 120 these are rows 118 and 114, both over the blue neighbour. The press,
        // with b = 100, takes neither branch.
        const int b = step.previewBottom;
        // Drawn after the paint: over the blue neighbour, which the tree
        // paints after the panel, the strip is still dark.
        if (b > 104) {
            EXPECT_TRUE(IsPreviewOverBlue(Pixel(150, b - 2))) << step.what << std::hex << " " << Pixel(150, b - 2);
            EXPECT_EQ(0x0000FFu, Pixel(150, b - 6)) << step.what << ": above the strip";
        } else if (b < 100) {
            EXPECT_TRUE(IsPreviewOver(0x00FF00, Pixel(150, b - 2))) << step.what << ": over the green panel";
            EXPECT_EQ(0x00FF00u, Pixel(150, b - 6)) << step.what << ": above the strip";
        }
    }

    // Released at the point of the last move, so no further delta comes in and the layout must
    // take over exactly the 112 the preview had reached. Row 110 was in the dark strip before.
    Send(WM_LBUTTONUP, 150, 62);
    Paint();
    EXPECT_EQ(Describe(RECT{0, 0, 300, 112}), Describe(panel->GetPos()));
    EXPECT_EQ(Describe(RECT{0, 112, 300, 200}), Describe(rest->GetPos()));
    EXPECT_EQ(0x00FF00u, Pixel(150, 110)) << "no preview after the release";
    EXPECT_EQ(0x0000FFu, Pixel(150, 150));

    // Moves after the release belong to nobody's drag.
    Send(WM_MOUSEMOVE, 150, 180);
    // With the drag still active, this move of 118 downwards past the edge would have been
    // accepted and stopped at the max of 140. A height of still 112 shows that the release ended
    // it.
    Paint();
    EXPECT_EQ(112, panel->GetFixedHeight());
}

// The panel is added second and so sits on the right, and the negative sepwidth puts the strip on
// its left edge, x 200 to 203. With sepimm the layout follows at the next paint, without waiting
// for the release.
TEST_F(SeparatorWindow, HorizontalImmediateDragOnTheLeftEdge)
{
    Open<CHorizontalLayoutUI, CHorizontalLayoutUI>(
        false, L"width=\"100\" sepwidth=\"-4\" sepimm=\"true\" minwidth=\"60\" maxwidth=\"150\"");
    ASSERT_EQ(Describe(RECT{200, 0, 300, 200}), Describe(panel->GetPos()));

    struct Step {
        const char* what;
        UINT msg;
        int x;
        int left;  // the panel's left edge after the next paint
    };
    // The right edge stays at 300, so the limits on the width turn into limits on the left edge:
    // max 150 gives 150 and min 60 gives 240. Moving from 90 to 160 adds 70, so the edge goes from
    // 150 to 220.
    const Step steps[] = {
        {"press in the strip", WM_LBUTTONDOWN, 202, 200},
        {"left by 20", WM_MOUSEMOVE, 182, 180},
        {"far left stops at the max", WM_MOUSEMOVE, 100, 150},
        {"further left is ignored", WM_MOUSEMOVE, 90, 150},
        {"right again", WM_MOUSEMOVE, 160, 220},
        {"far right stops at the min", WM_MOUSEMOVE, 260, 240},
        {"further right is ignored", WM_MOUSEMOVE, 270, 240},
        {"release", WM_LBUTTONUP, 270, 240},
    };
    for (const Step& step : steps) {
        Send(step.msg, step.x, 50);
        Paint();
        EXPECT_EQ(Describe(RECT{step.left, 0, 300, 200}), Describe(panel->GetPos())) << step.what;
        EXPECT_EQ(Describe(RECT{0, 0, step.left, 200}), Describe(rest->GetPos())) << step.what;
        EXPECT_EQ(300 - step.left, panel->GetFixedWidth()) << step.what;
        // No preview in this mode: the strip shows the panel's own colour.
        EXPECT_EQ(0x00FF00u, Pixel(step.left + 2, 50)) << step.what;
        EXPECT_EQ(0x0000FFu, Pixel(step.left - 2, 50)) << step.what;
    }
}

// The mode can change while the button is down. The drag must then go on from the height the
// preview had reached, not from the height still laid out.
TEST_F(SeparatorWindow, SwitchingToImmediateDuringADragEndsThePreview)
{
    Open<CVerticalLayoutUI, CVerticalLayoutUI>(true, L"height=\"100\" sepheight=\"4\"");
    Send(WM_LBUTTONDOWN, 150, 98);
    Send(WM_MOUSEMOVE, 150, 128);
    Paint();
    ASSERT_TRUE(IsPreviewOverBlue(Pixel(150, 128))) << "the preview of the first part of the drag";
    ASSERT_EQ(100, panel->GetPos().bottom);

    panel->SetAttribute(L"sepimm", L"true");
    // The first move took the height from 100 to 130, and this one adds 10 to that, giving 140.
    // Row 138 would lie in the preview strip if it were still drawn, so pure green there proves it
    // is gone.
    Send(WM_MOUSEMOVE, 150, 138);
    Paint();
    EXPECT_EQ(Describe(RECT{0, 0, 300, 140}), Describe(panel->GetPos())) << "resized at once from now on";
    EXPECT_EQ(140, rest->GetPos().top);
    EXPECT_EQ(0x00FF00u, Pixel(150, 138)) << "no preview after the switch";
    Send(WM_LBUTTONUP, 150, 138);
    Paint();
    EXPECT_EQ(140, panel->GetPos().bottom);
}

}  // namespace
