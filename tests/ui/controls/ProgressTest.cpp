// The progress bar's filled part and the slider's thumb, value under the
// pointer, drag with and without "imm", and wheel; wide ranges in 64 bits
// and no division by an empty range.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/Progress.h"
#include "ui/controls/Slider.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

typedef std::vector<std::wstring> Lines;
const DWORD kWhite = 0xFFFFFFFF;

// RECT has no comparison operator of its own, so the edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

// Checks the filled part twice, as the rectangle the bar reports and as the red pixels it really
// paints, and then the limits and value it is left with.
TEST(Progress, FilledPart)
{
    struct Row {
        const char* what;
        bool horizontal;
        int width, height;
        std::function<void(CProgressUI&)> setup;
        RECT filled;
        int value, max;  // stored after the paint
    };
    const Row rows[] = {
        {"50 of 100 on 200 pixels fills 100",
         true,
         200,
         12,
         [](CProgressUI& p) { p.SetValue(50); },
         {0, 0, 100, 12},
         50,
         100},
        {"150 is stored as 100", true, 200, 12, [](CProgressUI& p) { p.SetValue(150); }, {0, 0, 200, 12}, 100, 100},
        {"below the minimum: empty", true, 200, 12, [](CProgressUI& p) { p.SetValue(-5); }, {0, 0, 0, 12}, 0, 100},
        {"vertical from the bottom", false, 20, 100, [](CProgressUI& p) { p.SetValue(25); }, {0, 75, 20, 100}, 25, 100},
        {"vertical at the minimum: top = height",
         false,
         20,
         100,
         [](CProgressUI& p) { p.SetValue(0); },
         {0, 100, 20, 100},
         0,
         100},
        {"vertical top = height x (max - value) / range, truncated",
         false,
         20,
         10,
         [](CProgressUI& p) {
             // 10 x (3 - 1) / 3 is 6.67 and becomes 6, so the filled part covers the lower 4 of
             // the 10 pixels.
             p.SetMaxValue(3);
             p.SetValue(1);
         },
         {0, 6, 20, 10},
         1,
         3},
        {"min = max = 10: max becomes 11, the value is clamped",
         true,
         200,
         12,
         [](CProgressUI& p) {
             // The value is set while the maximum is still 100, so 50 is accepted at first. Once
             // the range is repaired to 10..11 it is clamped to 11, which is the maximum, and the
             // bar is full.
             p.SetValue(50);
             p.SetMinValue(10);
             p.SetMaxValue(10);
         },
         {0, 0, 200, 12},
         11,
         11},
        {"max below min: repaired",
         true,
         200,
         12,
         [](CProgressUI& p) {
             // The maximum of 5 is replaced by the minimum plus 1, giving 10..11. The value 3 ends
             // at the minimum of 10, so nothing is filled.
             p.SetMinValue(10);
             p.SetMaxValue(5);
             p.SetValue(3);
         },
         {0, 0, 0, 12},
         10,
         11},
        {"a range over 32 bits",
         true,
         200,
         12,
         [](CProgressUI& p) {
             // The range is 4000000000, more than an int can hold, and the value is 3000000000
             // above the minimum: three quarters of 200 pixels are 150.
             p.SetMinValue(-2000000000);
             p.SetMaxValue(2000000000);
             p.SetValue(1000000000);
         },
         {0, 0, 150, 12},
         1000000000,
         2000000000},
        {"the top of the int range stays empty, without a division",
         true,
         200,
         12,
         [](CProgressUI& p) {
             // The usual repair, maximum = minimum + 1, would overflow here, so the range stays
             // empty and the fill has to be 0 without dividing by it.
             p.SetMinValue(INT_MAX);
             p.SetMaxValue(INT_MAX);
             p.SetValue(INT_MAX);
         },
         {0, 0, 0, 12},
         INT_MAX,
         INT_MAX},
    };
    for (const Row& row : rows) {
        CHost host;
        CProgressUI bar;
        host.Adopt(&bar, RECT{0, 0, row.width, row.height});
        bar.SetHorizontal(row.horizontal);
        bar.SetForeImage(L"color='FFFF0000'");
        row.setup(bar);
        CCanvas canvas(row.width, row.height, kWhite);
        // Painting comes before the checks because the expected value and maximum are those the
        // bar holds after a paint.
        canvas.Paint(bar);
        EXPECT_EQ(row.value, bar.GetValue()) << row.what;
        EXPECT_EQ(row.max, bar.GetMaxValue()) << row.what;
        EXPECT_TRUE(SameRect(row.filled, bar.GetFilledRect())) << row.what << ": " << Show(bar.GetFilledRect());
        const CCanvas::TMatch red = canvas.Find(Reddish);
        const int area = (row.filled.right - row.filled.left) * (row.filled.bottom - row.filled.top);
        // An equal count alone could also come from pixels in the wrong place, so the bounding box
        // is compared too. Count and box together prove a solid rectangle. With an area of 0 there
        // are no pixels and hence no box to compare.
        EXPECT_EQ(area, red.count) << row.what;
        if (area > 0) {
            EXPECT_TRUE(SameRect(row.filled, red.box)) << row.what << ": " << Show(red.box);
        }
    }
}

TEST(Progress, AttributesAndDefaults)
{
    CProgressUI bar;
    EXPECT_EQ(12, bar.GetFixedHeight());
    EXPECT_EQ(UINT(DT_VCENTER | DT_SINGLELINE), bar.GetTextStyle());
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(0, bar.GetMinValue());
    EXPECT_EQ(100, bar.GetMaxValue());
    // The order matters: "min" raises the lower limit to 5 before "value" asks for 2, so 5 is
    // stored.
    const std::pair<const wchar_t*, const wchar_t*> attrs[] = {
        {L"foreimage", L"fill.png"},  {L"hor", L"True"}, {L"min", L"5"}, {L"value", L"2"}, {L"max", L"50"},
        {L"textcolor", L"#00112233"},
    };
    for (const auto& a : attrs) bar.SetAttribute(a.first, a.second);
    EXPECT_STREQ(L"fill.png", bar.GetForeImage());
    EXPECT_STREQ(L"", bar.CControlUI::GetForeImage()) << "not the control's fore image";
    // A bar is horizontal by default, so "True" with a capital letter actively turns it vertical.
    EXPECT_FALSE(bar.IsHorizontal()) << "only the exact word";
    EXPECT_EQ(5, bar.GetValue()) << "clamped to the limits set so far";
    bar.SetAttribute(L"value", L"70");
    EXPECT_EQ(50, bar.GetValue());
    // The attribute was written with an alpha of 00 and is stored as opaque.
    EXPECT_EQ(0xFF112233u, bar.GetTextColor());
    EXPECT_EQ(static_cast<void*>(&bar), bar.QueryByName(L"Progress"));
    EXPECT_EQ(static_cast<void*>(&bar), bar.QueryByName(L"Label"));
    EXPECT_STREQ(L"Progress", bar.GetTypeName());
}

// Thumb position and ValueAt are checked as inverse mappings. The thumb can travel the length of
// the slider less its own, 110 - 10 = 100 pixels here, so with the range 0 to 100 one pixel is one
// unit.
TEST(Slider, ThumbAndValueUnderThePointer)
{
    CSliderUI s;
    s.Arrange(RECT{10, 20, 120, 40}, false);  // 110 x 20, thumb 10 x 10
    s.SetValue(50);
    // Left is 10 + 100 x 50 / 100 = 60. Across the slider the thumb is centred: 20 + (20 - 10) / 2
    // = 25.
    RECT t = s.GetThumbRect();
    EXPECT_TRUE(SameRect(RECT{60, 25, 70, 35}, t)) << Show(t);

    struct Row {
        int x;
        int value;
    };
    const Row rows[] = {
        {10 + 60, 55},  // 100 x 55 / 100
        {10, 0},       {15, 0}, {16, 1}, {114, 99}, {115, 100}, {125, 100}, {-40, 0},
    };
    // The middle of the thumb goes under the pointer, so half its width is taken off: x 70 gives
    // 70 - 10 - 5 = 55. Positions in the outer 5 pixels or beyond the slider are clamped, as 125
    // to 100 and -40 to 0.
    for (const Row& row : rows) EXPECT_EQ(row.value, s.ValueAt(POINT{row.x, 30})) << "x " << row.x;

    // Vertical: the minimum at the bottom.
    s.SetHorizontal(false);
    s.Arrange(RECT{0, 0, 20, 110}, false);
    s.SetValue(25);
    t = s.GetThumbRect();
    EXPECT_TRUE(SameRect(RECT{5, 75, 15, 85}, t)) << Show(t);  // 110 - 10 - 100 x 25 / 100
    EXPECT_EQ(0, s.ValueAt(POINT{10, 105}));
    EXPECT_EQ(100, s.ValueAt(POINT{10, 5}));
    // Measured from the bottom: y is 50, and 110 - 50 - 5 = 55.
    EXPECT_EQ(55, s.ValueAt(POINT{10, 110 - 60}));

    // A thumb taller than the control sits centred, above the top.
    s.SetHorizontal(true);
    s.Arrange(RECT{0, 0, 100, 10}, false);
    s.SetThumbSize(10, 21);
    // (10 - 21) / 2 truncates towards zero to -5, and -5 + 21 gives the bottom of 16.
    EXPECT_EQ(-5, s.GetThumbRect().top);
    EXPECT_EQ(16, s.GetThumbRect().bottom);

    // An empty range before the first paint: no division, the minimum.
    CSliderUI empty;
    empty.Arrange(RECT{0, 0, 100, 10}, false);
    empty.SetMinValue(10);
    empty.SetMaxValue(10);
    // This slider is never painted, so its range is still empty when the thumb is placed and the
    // pointer is converted.
    EXPECT_EQ(0, empty.GetThumbRect().left);
    EXPECT_EQ(10, empty.ValueAt(POINT{50, 5}));
    // A thumb as wide as the slider: no division either.
    empty.SetThumbSize(100, 10);
    // Here the travel is 100 - 100 = 0, the other divisor that can become zero.
    EXPECT_EQ(10, empty.ValueAt(POINT{50, 5}));

    // 64 bits through the whole int range.
    CSliderUI wide;
    wide.Arrange(RECT{0, 0, 110, 10}, false);
    wide.SetMinValue(INT_MIN);
    wide.SetMaxValue(INT_MAX);
    wide.SetValue(0);
    EXPECT_EQ(50, wide.GetThumbRect().left);  // 100 x 2^31 / (2^32 - 1)
    // Less half the thumb, x 55 is 50 pixels into a travel of 100. Half of 4294967295 is
    // 2147483647 after truncation, which added to INT_MIN gives -1.
    EXPECT_EQ(INT_MIN + int(4294967295LL * 50 / 100), wide.ValueAt(POINT{55, 5}));
}

namespace {

// A slider "s" at (10, 10, 120, 30) in a window: 110 wide, thumb 10.
struct SliderWindow {
    SliderWindow() : w([this](CContainerUI& root) { s = AddFloating(root, new CSliderUI, L"s", L"10,10,120,30"); }) {}
    // Declared before w because the callback sets it while w is being constructed. In the opposite
    // order the nullptr initialiser would run afterwards and erase it.
    CSliderUI* s = nullptr;
    CControlWindow w;
};

}  // namespace

// Every row presses at x 70, which sets 70 - 10 - 5 = 55 at once but reports nothing. Moves report
// with "imm" only, and the release reports in either mode.
TEST(Slider, DragWithAndWithoutImm)
{
    struct Row {
        const char* what;
        bool imm;
        std::vector<int> moves;  // x of each move while pressed
        int downValue;
        int releaseX, finalValue;
        // With "imm" this is the number of moves plus one for the release: three moves give 4. The
        // release counts even if the value stays the same, as in the last row, where the move has
        // already reached 100.
        int notifications;
    };
    const Row rows[] = {
        {"without imm: one at the release", false, {40, 90, 100}, 55, 40, 25, 1},
        {"with imm: one per move and one at the release", true, {40, 90, 100}, 55, 40, 25, 4},
        {"a press and release in place", false, {}, 55, 70, 55, 1},
        {"released past the end: the maximum", true, {200}, 55, 250, 100, 2},
    };
    for (const Row& row : rows) {
        SliderWindow sw;
        sw.s->SetImmediate(row.imm);
        sw.w.Send(WM_MOUSEMOVE, 0, 70, 20);
        sw.w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 70, 20);
        EXPECT_EQ(row.downValue, sw.s->GetValue()) << row.what;
        EXPECT_NE(0u, sw.s->GetSliderState() & ButtonStateCaptured) << row.what;
        // Taking the list here also empties it, so the count at the end of the row covers just the
        // moves and the release.
        EXPECT_EQ(Lines{}, sw.w.Take()) << "no notification at the press: " << row.what;
        // Positions such as 200 lie outside the slider, which ends at 120. They reach it because
        // the press has captured the mouse.
        for (int x : row.moves) sw.w.Send(WM_MOUSEMOVE, MK_LBUTTON, x, 20);
        sw.w.Send(WM_LBUTTONUP, 0, row.releaseX, 20);
        EXPECT_EQ(row.finalValue, sw.s->GetValue()) << row.what;
        EXPECT_EQ(0u, sw.s->GetSliderState() & ButtonStateCaptured) << row.what;
        EXPECT_EQ(Lines(size_t(row.notifications), L"s:valuechanged"), sw.w.Take()) << row.what;
    }

    // Disabled: a press does nothing.
    SliderWindow sw;
    sw.s->SetEnabled(false);
    sw.w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 70, 20);
    sw.w.Send(WM_LBUTTONUP, 0, 70, 20);
    EXPECT_EQ(0, sw.s->GetValue());
    EXPECT_EQ(Lines{}, sw.w.Take());
    EXPECT_EQ(0u, sw.s->GetInputFlags());
}

// Each wheel message is one step in the direction of its sign, however large the delta is, and it
// sends one notification even when the value does not change.
TEST(Slider, WheelStepsAndAlwaysReports)
{
    SliderWindow sw;
    sw.s->SetStep(30);
    ::SetForegroundWindow(sw.w.Hwnd());
    ::SetFocus(sw.w.Hwnd());
    // Stops the test here if the window could not get the focus, so that a refused focus is not
    // mistaken for a fault of the wheel handling.
    ASSERT_EQ(sw.w.Hwnd(), ::GetFocus());
    auto wheel = [&](int delta) {
        // A wheel message carries screen coordinates, unlike the button and move messages, so the
        // client point has to be converted before it is sent.
        POINT pt = {60, 20};
        ::ClientToScreen(sw.w.Hwnd(), &pt);
        ::SendMessageW(sw.w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
    };
    const struct {
        // With a step of 30, the fourth message would give 120 and is clamped to 100. The last
        // delta, -240, is two notches but still takes off one step: 70 - 30 = 40.
        int delta;
        int value;
    } steps[] = {{120, 30}, {120, 60}, {120, 90}, {120, 100}, {120, 100}, {-120, 70}, {-240, 40}};
    for (const auto& step : steps) {
        wheel(step.delta);
        EXPECT_EQ(step.value, sw.s->GetValue());
        EXPECT_EQ((Lines{L"s:valuechanged"}), sw.w.Take()) << "also at the maximum, unchanged";
    }
    // The step is added in 64 bits and clamped.
    sw.s->SetMaxValue(INT_MAX);
    sw.s->SetValue(INT_MAX - 1);
    // INT_MAX - 1 plus INT_MAX does not fit an int. Added in 32 bits it could wrap to a negative
    // number and put the slider at its minimum.
    sw.s->SetStep(INT_MAX);
    wheel(120);
    EXPECT_EQ(INT_MAX, sw.s->GetValue());
}

TEST(Slider, HotCursorAndThumbPictures)
{
    SliderWindow sw;
    CSliderUI& s = *sw.s;
    s.SetThumbImage(L"color='FFFF0000'");
    s.SetThumbHotImage(L"color='FF00FF00'");
    s.SetThumbPushedImage(L"color='FF0000FF'");
    s.SetValue(50);  // thumb at (60, 15, 70, 25)
    // Paints the slider anew for each question and reads the pixel in the middle of the thumb,
    // where the thumb's picture decides the colour.
    auto thumbColour = [&] {
        CCanvas canvas(300, 200, kWhite);
        canvas.Paint(s);
        return canvas.At(65, 20) | 0xFF000000;
    };
    EXPECT_EQ(0xFFFF0000u, thumbColour());
    // The pointer is on the slider but off the thumb, and the thumb still shows its hot picture:
    // hot belongs to the whole control.
    sw.w.Send(WM_MOUSEMOVE, 0, 30, 20);
    EXPECT_NE(0u, s.GetSliderState() & ButtonStateHot);
    EXPECT_EQ(0xFF00FF00u, thumbColour());
    s.SetThumbHotImage(L"");
    EXPECT_EQ(0xFFFF0000u, thumbColour()) << "no hot picture: the thumb's";
    // Pressing at x 65 gives 65 - 10 - 5 = 50, the value already set, so the thumb stays under the
    // pixel that thumbColour reads.
    sw.w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 65, 20);
    EXPECT_EQ(0xFF0000FFu, thumbColour());
    sw.w.Send(WM_LBUTTONUP, 0, 65, 20);
    sw.w.Send(WM_MOUSEMOVE, 0, 200, 150);
    EXPECT_EQ(0u, s.GetSliderState() & ButtonStateHot);

    TUIEvent cursor = {};
    cursor.Type = UIEVENT_SETCURSOR;
    cursor.ptMouse = POINT{65, 20};
    ::SetCursor(nullptr);
    s.DispatchEvent(cursor);
    // The cursor was cleared before the event, so a hand can only have come from the slider.
    // LoadCursorW returns the shared system cursor, which makes the handles comparable. Away from
    // the thumb, at (20, 20), the arrow is expected.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());
    cursor.ptMouse = POINT{20, 20};
    s.DispatchEvent(cursor);
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), ::GetCursor());
    EXPECT_EQ(ControlFlagTabStop | ControlFlagCursor, s.GetInputFlags());

    // Disabling clears the state.
    sw.w.Send(WM_MOUSEMOVE, 0, 30, 20);
    s.SetEnabled(false);
    EXPECT_EQ(0u, s.GetSliderState());
}

// Covers the attributes the slider adds as well as "max", which it takes over from the progress
// bar.
TEST(Slider, AttributesAndDefaults)
{
    CSliderUI s;
    EXPECT_EQ(UINT(DT_CENTER | DT_SINGLELINE), s.GetTextStyle());
    EXPECT_EQ(1, s.GetStep());
    EXPECT_EQ(10, s.GetThumbSize().cx);
    EXPECT_FALSE(s.IsImmediate());
    const std::pair<const wchar_t*, const wchar_t*> attrs[] = {
        {L"thumbimage", L"t.png"},
        {L"thumbhotimage", L"th.png"},
        {L"thumbpushedimage", L"tp.png"},
        {L"thumbsize", L"12,18"},
        {L"step", L"7"},
        {L"imm", L"true"},
        {L"max", L"40"},
    };
    for (const auto& a : attrs) s.SetAttribute(a.first, a.second);
    EXPECT_STREQ(L"t.png", s.GetThumbImage());
    EXPECT_STREQ(L"th.png", s.GetThumbHotImage());
    EXPECT_STREQ(L"tp.png", s.GetThumbPushedImage());
    // "thumbsize" is written as width, then height.
    EXPECT_EQ(12, s.GetThumbSize().cx);
    EXPECT_EQ(18, s.GetThumbSize().cy);
    EXPECT_EQ(7, s.GetStep());
    EXPECT_TRUE(s.IsImmediate());
    EXPECT_EQ(40, s.GetMaxValue());
    EXPECT_STREQ(L"Slider", s.GetTypeName());
    EXPECT_EQ(static_cast<void*>(&s), s.QueryByName(L"Slider"));
    EXPECT_EQ(static_cast<void*>(&s), s.QueryByName(L"Progress"));
}
