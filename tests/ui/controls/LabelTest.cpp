// The label: measuring and its cache, the attribute rules, colour defaults,
// backgrounds, and the GDI+ effects (their parameters exactly, their pixels
// coarsely: Wine's GDI+ does not draw like Windows).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/Label.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

// Drives CLabelUI through its setters and attribute strings and compares what it reports or paints
// with values worked out apart from it. Expected sizes come from GDI, measured in the same font,
// so the tests do not depend on the pixel widths of one font. Tests that need the window's fonts
// or colours adopt the label into a CHost first, while the attribute and plan tests use a bare
// label. Effects are checked in two ways: GetTextEffectPlan gives exact numbers without drawing,
// and painting on a CCanvas is judged by counts and bounding boxes of coloured pixels.
const DWORD kWhite = 0xFFFFFFFF;
// Must take more than two lines at a width of 100, which MeasuringRules asserts before it relies
// on wrapping.
const wchar_t kLongText[] = L"one two three four five six seven eight nine ten eleven twelve";

// The size the platform gives text in a font, as the label measures it.
SIZE PlatformMeasure(CWindowManagerUI& manager, int font, const wchar_t* text, UINT style, RECT rc)
{
    // A memory DC is enough, because DT_CALCRECT measures without drawing. With DT_WORDBREAK the
    // width of the rectangle passed in is the width at which lines break.
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The font belongs to the manager's table and is not deleted here. The DC's former font is
    // selected again before the DC is deleted, so the font is not left selected in it.
    HGDIOBJ old = ::SelectObject(dc, manager.GetFont(font));
    ::DrawTextW(dc, text, -1, &rc, style | DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // DrawTextW has rewritten rc, which is this function's own copy, so callers can reuse their
    // rectangle.
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

int FontHeight(CWindowManagerUI& manager, int font)
{
    // tmHeight is ascent plus descent without the external leading, the height of a single line.
    // It is read at each call, so it follows a font swapped behind the index.
    return int(manager.GetFontInfo(font)->tm.tmHeight);
}

}  // namespace

// The rows check the label's own arithmetic on top of the platform's text size: padding, fixed
// sizes, wrapping width and the effect's extra width.
TEST(Label, MeasuringRules)
{
    CHost host;
    CWindowManagerUI& m = *host.manager;
    const SIZE avail = {300, 200};
    // One line is measured in a rectangle as high as the font + 8 + padding.
    auto oneLine = [&](int padding) {
        // The width of 99999 keeps the line from being limited. The height is passed in because
        // the label measures a vertically centred line in a rectangle of just this height.
        const RECT rc = {0, 0, 99999, FontHeight(m, 1) + 8 + padding};
        return PlatformMeasure(m, 1, L"Hello, world", DT_VCENTER | DT_SINGLELINE, rc);
    };
    const SIZE hello = oneLine(0);
    // The 8 is the top padding 3 plus the bottom padding 5 of the row that uses this size.
    const SIZE helloPadded = oneLine(8);
    // The widths 100 and 120 are those of the two wrapping rows: the available width and the fixed
    // width.
    const SIZE wrapped = PlatformMeasure(m, 1, kLongText, DT_WORDBREAK, RECT{0, 0, 100, 99999});
    const SIZE wrapped120 = PlatformMeasure(m, 1, kLongText, DT_WORDBREAK, RECT{0, 0, 120, 99999});
    // Without a real wrap the multi-line rows would prove nothing, so the test stops here.
    ASSERT_GT(wrapped.cy, 2 * FontHeight(m, 1)) << "the long text must wrap";

    struct Row {
        const char* what;
        // Runs after the label has a window and font 1, and before the first measurement.
        std::function<void(CLabelUI&)> setup;
        SIZE available;
        SIZE expected;
    };
    const Row rows[] = {
        {"both fixed sizes are returned as they are",
         [](CLabelUI& l) {
             l.SetFixedWidth(80);
             l.SetFixedHeight(30);
             l.SetText(kLongText);
         },
         avail,
         {80, 30}},
        {"one line with a fixed width: font height + 8 + vertical padding",
         [](CLabelUI& l) {
             l.SetFixedWidth(50);
             // Top 2 and bottom 4 make the 6 in the expected height. Left and right do not widen
             // the fixed 50, and the long text has no influence on either number.
             l.SetTextPadding(1, 2, 3, 4);
             l.SetText(kLongText);
         },
         avail,
         {50, FontHeight(m, 1) + 8 + 6}},
        {"one line: the text's size plus padding",
         [](CLabelUI& l) {
             l.SetText(L"Hello, world");
             // Left 2 and right 4 add 6 to the width; top 3 and bottom 5 add 8 to the height.
             l.SetTextPadding(2, 3, 4, 5);
         },
         avail,
         {helloPadded.cx + 6, helloPadded.cy + 8}},
        {"one line, centred and right-aligned: measured the same",
         [](CLabelUI& l) {
             l.SetText(L"Hello, world");
             l.SetAttribute(L"align", L"center");
         },
         avail, hello},
        {"a fixed height is kept",
         [](CLabelUI& l) {
             l.SetText(L"Hello, world");
             l.SetFixedHeight(40);
         },
         avail,
         {hello.cx, 40}},
        {"several lines wrap at the available width",
         [](CLabelUI& l) {
             l.SetText(kLongText);
             l.SetMultiLine(true);
         },
         SIZE{100, 200}, wrapped},
        {"several lines in a fixed width",
         [](CLabelUI& l) {
             l.SetText(kLongText);
             l.SetMultiLine(true);
             // The fixed width wins over the available 100, so the lines break at 120.
             l.SetFixedWidth(120);
         },
         SIZE{100, 200},
         {120, wrapped120.cy}},
        {"the effect widens by 3 %: 100 becomes 103",
         [&](CLabelUI& l) {
             l.SetText(L"Hello, world");
             // The left padding fills the text up to exactly 100, whatever the font: a text 70
             // wide gets 30. The effect then makes 100 * 1.03 = 103.
             l.SetTextPadding(100 - hello.cx, 0, 0, 0);
             l.SetEnabledEffect(true);
         },
         avail,
         {103, hello.cy}},
        {"the effect keeps a fixed width",
         [](CLabelUI& l) {
             l.SetText(L"Hello, world");
             // The fixed 100 does not become 103. With the width given, the height comes from the
             // font height + 8.
             l.SetFixedWidth(100);
             l.SetEnabledEffect(true);
         },
         avail,
         {100, FontHeight(m, 1) + 8}},
    };
    for (const Row& row : rows) {
        CLabelUI label;
        // The label looks its font up in the window's manager, so it has to be adopted before it
        // measures.
        host.Adopt(&label, RECT{0, 0, 10, 10});
        label.SetFont(1);
        row.setup(label);
        // The second call repeats the same input and may be answered from the cache. It must give
        // the same size; the effect's 3 %, for example, must not be applied again to 103.
        for (int call = 0; call < 2; ++call) {
            const SIZE got = label.MeasureSize(row.available);
            EXPECT_EQ(row.expected.cx, got.cx) << row.what << ", call " << call;
            EXPECT_EQ(row.expected.cy, got.cy) << row.what << ", call " << call;
        }
    }
}

// The cache answers until something that changes the size does; swapping
// the font behind index 1 shows whether the label measured again.
TEST(Label, MeasureCacheAndWhatMarksIt)
{
    CHost host;
    CWindowManagerUI& m = *host.manager;
    CLabelUI label;
    host.Adopt(&label, RECT{0, 0, 10, 10});
    label.SetFont(1);
    label.SetText(L"Hello, world");
    const SIZE avail = {300, 200};
    int size = 16;
    // Puts Tahoma at the other size, 16 or 30, behind index 1 and returns the size a fresh
    // measurement would now give. The label itself is not touched, so a stale answer can be told
    // from a new one.
    auto swapFont = [&] {
        size = size == 16 ? 30 : 16;
        m.AddFont(1, L"Tahoma", size, false, false, false, false);
        const RECT rc = {0, 0, 99999, FontHeight(m, 1) + 8};
        return PlatformMeasure(m, 1, L"Hello, world", DT_VCENTER | DT_SINGLELINE, rc);
    };
    // Fills the cache for 300 x 200 before the font changes.
    SIZE first = label.MeasureSize(avail);

    SIZE expected = swapFont();
    EXPECT_EQ(first.cx, label.MeasureSize(avail).cx) << "same input: the cached size";
    // One pixel more of available width is a different input. A single line does not depend on
    // that width, so the difference in size comes from the new font alone.
    EXPECT_EQ(expected.cx, label.MeasureSize(SIZE{301, 200}).cx) << "another available size measures again";

    struct Row {
        const char* what;
        std::function<void(CLabelUI&)> change;
        // True when the change must make the next MeasureSize measure again, false when the cached
        // size must stay.
        bool marks;
    };
    // The marking rows set a value that is already in force: the call itself marks the cache,
    // without a comparison of old and new. The other rows show changes that leave the cached size
    // standing.
    const Row rows[] = {
        {"the same text", [](CLabelUI& l) { l.SetText(L"Hello, world"); }, true},
        {"the same font", [](CLabelUI& l) { l.SetFont(1); }, true},
        {"the same padding", [](CLabelUI& l) { l.SetTextPadding(0, 0, 0, 0); }, true},
        {"single line again", [](CLabelUI& l) { l.SetMultiLine(false); }, true},
        {"a fixed width of 0", [](CLabelUI& l) { l.SetFixedWidth(0); }, true},
        {"a fixed height of 0", [](CLabelUI& l) { l.SetFixedHeight(0); }, true},
        {"a text colour", [](CLabelUI& l) { l.SetTextColor(0xFF102030); }, false},
        {"the effect", [](CLabelUI& l) { l.SetEnabledEffect(false); }, false},
        {"the auto width flag", [](CLabelUI& l) { l.SetAutoCalcWidth(true); }, false},
    };
    const SIZE at = {301, 200};
    for (const Row& row : rows) {
        // The order matters: the cache is filled with the current font, the font is swapped, and
        // then the change is made. Both widths are then known, and the next measurement shows
        // which one the label answers with.
        const SIZE before = label.MeasureSize(at);
        const SIZE now = swapFont();
        row.change(label);
        EXPECT_EQ(row.marks ? now.cx : before.cx, label.MeasureSize(at).cx) << row.what;
        // Leave the cache in step with the font for the next row.
        label.SetText(L"Hello, world");
        label.MeasureSize(at);
    }
    // Show-html switches the measuring to the tagged renderer.
    const SIZE now = swapFont();
    label.SetShowHtml(true);
    // The text holds no tags, so the tagged renderer has to arrive at the same width as the plain
    // one.
    EXPECT_EQ(now.cx, label.MeasureSize(at).cx);
}

// Each row starts from a fresh label without a window, so a check sees just the defaults and the
// attributes of its own row.
TEST(Label, AttributeRules)
{
    // The style of a new label, which the alignment rows extend or reduce.
    const UINT kSingle = DT_VCENTER | DT_SINGLELINE;
    struct Row {
        const char* what;
        // A list of pairs keeps the order and lets a name occur twice, which the rows about
        // overriding and toggling need.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attrs;
        std::function<void(CLabelUI&)> check;
    };
    const Row rows[] = {
        {"defaults",
         {},
         [&](CLabelUI& l) {
             EXPECT_EQ(kSingle, l.GetTextStyle());
             EXPECT_EQ(-1, l.GetFont());
             EXPECT_EQ(0u, l.GetTextColor());
             EXPECT_EQ(0xFFFFFFFFu, l.GetTextColor1());
             EXPECT_EQ(0xFF000000u, l.GetTextShadowColorA());
             EXPECT_EQ(0xFFFFFFFFu, l.GetTextShadowColorB());
             EXPECT_FLOAT_EQ(3.0f, l.GetLuminousFuzzy());
             EXPECT_EQ(4, l.GetTextRenderingHint());
         }},
        {"textcolor: six digits become opaque",
         {{L"textcolor", L"#00FF0000"}},
         [](CLabelUI& l) { EXPECT_EQ(0xFFFF0000u, l.GetTextColor()); }},
        {"textcolor without '#'",
         {{L"textcolor", L"80112233"}},
         [](CLabelUI& l) { EXPECT_EQ(0x80112233u, l.GetTextColor()); }},
        {"textcolor 0 stays the window's default",
         {{L"textcolor", L"#00000000"}},
         [](CLabelUI& l) { EXPECT_EQ(0u, l.GetTextColor()); }},
        {"textcolor1 keeps alpha 0",
         {{L"textcolor1", L"#00FF0000"}},
         [](CLabelUI& l) { EXPECT_EQ(0x00FF0000u, l.GetTextColor1()); }},
        {"textcolor1 #FFFFFFFF: a solid text brush",
         {{L"textcolor", L"#FF102030"}, {L"textcolor1", L"#FF405060"}, {L"textcolor1", L"#FFFFFFFF"}},
         [](CLabelUI& l) {
             // White as second colour stands for no second colour, so both ends of the brush take
             // textcolor. The earlier #FF405060 shows that setting white again undoes a gradient.
             const TTextEffectPlan p = l.GetTextEffectPlan(RECT{0, 0, 10, 10});
             EXPECT_EQ(0xFF102030u, p.dwTextFrom);
             EXPECT_EQ(0xFF102030u, p.dwTextTo);
         }},
        {"textcolor1 of another value: a gradient",
         {{L"textcolor", L"#FF102030"}, {L"textcolor1", L"#FF405060"}},
         [](CLabelUI& l) {
             EXPECT_EQ(0xFF405060u, l.GetTextEffectPlan(RECT{0, 0, 10, 10}).dwTextTo);
         }},
        {"textshadowcolorb #FFFFFFFF: a solid shadow brush",
         {{L"textshadowcolora", L"#80112233"}, {L"textshadowcolorb", L"#FFFFFFFF"}},
         [](CLabelUI& l) {
             // The same rule for the shadow: a white second colour makes both ends the first one,
             // with its alpha 80 kept.
             const TTextEffectPlan p = l.GetTextEffectPlan(RECT{0, 0, 10, 10});
             EXPECT_EQ(0x80112233u, p.dwShadowFrom);
             EXPECT_EQ(0x80112233u, p.dwShadowTo);
         }},
        {"shadowoffset with angle 200 is ignored",
         {{L"shadowoffset", L"2,45"}, {L"shadowoffset", L"5,200"}},
         [](CLabelUI& l) {
             // The first value gives (-2, -2). The second is dropped as a whole, so its distance 5
             // is not taken either.
             float x = 0, y = 0;
             l.GetShadowOffset(&x, &y);
             EXPECT_FLOAT_EQ(-2, x);
             EXPECT_FLOAT_EQ(-2, y);
         }},
        {"align: center then right ends right",
         {{L"align", L"center right"}},
         [&](CLabelUI& l) { EXPECT_EQ(kSingle | DT_RIGHT, l.GetTextStyle()); }},
        {"align: right then center also ends right",
         {{L"align", L"right,center"}},
         [&](CLabelUI& l) { EXPECT_EQ(kSingle | DT_RIGHT, l.GetTextStyle()); }},
        {"align: left clears",
         {{L"align", L"right"}, {L"align", L"left"}},
         [&](CLabelUI& l) { EXPECT_EQ(kSingle, l.GetTextStyle()); }},
        {"valign: plain 'center' is not recognised",
         {{L"valign", L"top"}, {L"valign", L"center"}},
         [](CLabelUI& l) { EXPECT_EQ(UINT(DT_SINGLELINE), l.GetTextStyle()); }},
        {"valign: bottom",
         {{L"valign", L"bottom"}},
         [](CLabelUI& l) { EXPECT_EQ(UINT(DT_SINGLELINE | DT_BOTTOM), l.GetTextStyle()); }},
        {"endellipsis on and off",
         {{L"endellipsis", L"true"}, {L"endellipsis", L"TRUE"}},
         [&](CLabelUI& l) { EXPECT_EQ(kSingle, l.GetTextStyle()); }},
        {"multiline",
         {{L"multiline", L"true"}},
         [](CLabelUI& l) { EXPECT_EQ(UINT(DT_VCENTER | DT_WORDBREAK), l.GetTextStyle()); }},
        {"multiline off keeps the word break",
         {{L"multiline", L"true"}, {L"multiline", L"false"}},
         [&](CLabelUI& l) { EXPECT_EQ(kSingle | DT_WORDBREAK, l.GetTextStyle()); }},
        {"font, padding, hint, gradient",
         {{L"font", L"3"},
          {L"textpadding", L"1,2,3,4"},
          {L"rhaa", L"1"},
          {L"gradientangle", L"7"},
          {L"gradientlength", L"9"}},
         [](CLabelUI& l) {
             EXPECT_EQ(3, l.GetFont());
             // The four numbers are left, top, right and bottom; the first and the last are enough
             // to show the order.
             const RECT p = l.GetTextPadding();
             EXPECT_EQ(1, p.left);
             EXPECT_EQ(4, p.bottom);
             EXPECT_EQ(1, l.GetTextRenderingHint());
             EXPECT_EQ(7, l.GetGradientAngle());
             EXPECT_EQ(9, l.GetGradientLength());
         }},
        {"effect switches need exactly 'true'",
         {{L"enabledeffect", L"true"},
          {L"enabledluminous", L"True"},
          {L"enabledstroke", L"true"},
          {L"enabledshadow", L"1"},
          {L"showhtml", L"true"}},
         [](CLabelUI& l) {
             EXPECT_TRUE(l.IsEffectEnabled());
             // "True" and "1" do not switch an effect on, unlike the auto size attributes in the
             // next row, which accept any case.
             EXPECT_FALSE(l.IsLuminousEnabled());
             EXPECT_TRUE(l.IsStrokeEnabled());
             EXPECT_FALSE(l.IsShadowEnabled());
             EXPECT_TRUE(l.IsShowHtml());
         }},
        {"auto size: name and value ignore case",
         {{L"AutoCalWidth", L"TRUE"}, {L"autocalheight", L"true"}},
         [](CLabelUI& l) {
             EXPECT_TRUE(l.IsAutoCalcWidth());
             EXPECT_TRUE(l.IsAutoCalcHeight());
         }},
        {"luminousfuzzy 0 is ignored",
         {{L"luminousfuzzy", L"0"}},
         [](CLabelUI& l) { EXPECT_FLOAT_EQ(3.0f, l.GetLuminousFuzzy()); }},
        {"luminousfuzzy 1.5",
         {{L"luminousfuzzy", L"1.5"}},
         [](CLabelUI& l) { EXPECT_FLOAT_EQ(1.5f, l.GetLuminousFuzzy()); }},
        {"colours of the effect",
         {{L"textshadowcolora", L"#FF00FF00"},
          {L"textshadowcolorb", L"#00000000"},
          {L"strokecolor", L"#FF0000FF"},
          {L"disabledbkcolor", L"#12345678"},
          {L"disabledtextcolor", L"#00ABCDEF"}},
         [](CLabelUI& l) {
             EXPECT_EQ(0xFF00FF00u, l.GetTextShadowColorA());
             // Alpha 0 is kept here, whereas textcolor turns six digits with alpha 0 into an
             // opaque colour.
             EXPECT_EQ(0u, l.GetTextShadowColorB());
             EXPECT_EQ(0xFF0000FFu, l.GetStrokeColor());
             EXPECT_EQ(0x12345678u, l.GetDisabledBkColor());
             EXPECT_EQ(0x00ABCDEFu, l.GetDisabledTextColor()) << "no alpha fix-up";
         }},
        {"unknown names reach the control base",
         {{L"bkcolor", L"#FF112233"}, {L"mykey", L"v"}},
         [](CLabelUI& l) {
             // The label passes on a name it does not handle. The base knows bkcolor, and keeps
             // the unknown mykey as a custom attribute.
             EXPECT_EQ(0xFF112233u, l.GetBkColor());
             EXPECT_STREQ(L"v", l.GetCustomAttribute(L"mykey"));
         }},
        {"names are case-sensitive",
         {{L"TextColor", L"#FFFF0000"}},
         [](CLabelUI& l) { EXPECT_EQ(0u, l.GetTextColor()); }},
    };
    for (const Row& row : rows) {
        // The checks sit in lambdas shared by one loop, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(row.what);
        CLabelUI label;
        // Applied in the order of the row, so a later attribute works on the state the earlier
        // ones left.
        for (const auto& a : row.attrs) label.SetAttribute(a.first, a.second);
        row.check(label);
    }
}

TEST(Label, ShadowOffsetByAngle)
{
    struct Row {
        const wchar_t* value;
        float x, y;
    };
    // The angle picks a direction and the distance is used in full on an axis, not scaled by sine
    // or cosine. From 0 to 90 both are negative, and from 91 to 180 y turns positive. Negative
    // angles give a positive x, except -180, where x is 0; at -90 y is 0. Beyond 180 either way
    // the value is ignored, which leaves a new label at (0, 0).
    const Row rows[] = {
        {L"2,45", -2, -2}, {L"2,-135", 2, 2}, {L"2,0", -2, -2},  {L"2,90", -2, -2}, {L"2,91", -2, 2},
        {L"2,180", -2, 2}, {L"2,-1", 2, -2},  {L"2,-90", 2, 0},  {L"2,-91", 2, 2},  {L"2,-180", 0, 2},
        {L"2,200", 0, 0},  {L"2,-181", 0, 0}, {L"5,-45", 5, -5},
    };
    for (const Row& row : rows) {
        CLabelUI label;
        // A placed label: the offset still counts from (0, 0), not from the
        // label's position.
        label.Arrange(RECT{50, 20, 150, 60}, false);
        label.SetAttribute(L"shadowoffset", row.value);
        // Starting from 99 makes a getter that writes nothing fail, also in the rows that expect
        // 0.
        float x = 99, y = 99;
        label.GetShadowOffset(&x, &y);
        // The range constructor narrows one character at a time, which is right for the ASCII
        // values here. The temporary string lives until the end of the statement, so the pointer
        // stays valid while it is printed.
        EXPECT_FLOAT_EQ(row.x, x) << std::string(row.value, row.value + wcslen(row.value)).c_str();
        EXPECT_FLOAT_EQ(row.y, y) << std::string(row.value, row.value + wcslen(row.value)).c_str();
    }
    // An ignored angle keeps the offset set before.
    CLabelUI label;
    // -135 means right and down, so the offset is (3, 3), and the refused 200 must leave it so.
    label.SetShadowOffset(3, -135);
    label.SetShadowOffset(3, 200);
    float x = 0, y = 0;
    label.GetShadowOffset(&x, &y);
    EXPECT_FLOAT_EQ(3, x);
    EXPECT_FLOAT_EQ(3, y);
}

// The window's colours are taken at the first paint and kept.
TEST(Label, WindowColoursAtTheFirstPaint)
{
    CHost host;
    CWindowManagerUI& m = *host.manager;
    // The label sets no colours of its own; its 0 means that the window's are to be used.
    m.SetDefaultFontColor(0xFF112233);
    m.SetDisabledFontColor(0xFF445566);
    CLabelUI label;
    host.Adopt(&label, RECT{0, 0, 100, 30});
    CCanvas canvas(100, 30, kWhite);
    // This paint copies both window colours into the label, which is why the getters below no
    // longer return 0.
    canvas.Paint(label);
    EXPECT_EQ(0xFF112233u, label.GetTextColor()) << "also for an empty text";
    EXPECT_EQ(0xFF445566u, label.GetDisabledTextColor());
    // A later change of the window's default does not reach a label that has been painted once.
    m.SetDefaultFontColor(0xFF778899);
    canvas.Paint(label);
    EXPECT_EQ(0xFF112233u, label.GetTextColor());
}

TEST(Label, TextColourByState)
{
    CHost host;
    struct Row {
        const char* what;
        bool enabled, effect;
        // Both predicates take red, green and blue of a pixel: one colour has to appear and the
        // other must not.
        bool (*expected)(int, int, int);
        bool (*absent)(int, int, int);
    };
    // Red is the text colour and blue the disabled one. Disabling changes the colour just for
    // plain text; with the effect on, red stays.
    const Row rows[] = {
        {"enabled: text colour", true, false, Reddish, Bluish},
        {"disabled: disabled colour", false, false, Bluish, Reddish},
        {"disabled with the effect: still the text colour", false, true, Reddish, Bluish},
        {"enabled with the effect", true, true, Reddish, Bluish},
    };
    for (const Row& row : rows) {
        CLabelUI label;
        host.Adopt(&label, RECT{0, 0, 200, 40});
        label.SetFont(2);
        label.SetText(L"Vexa VPN");
        label.SetTextColor(0xFFFF0000);
        label.SetDisabledTextColor(0xFF0000FF);
        label.SetEnabled(row.enabled);
        label.SetEnabledEffect(row.effect);
        CCanvas canvas(200, 40, kWhite);
        canvas.Paint(label);
        // A low threshold instead of an exact count allows for differences in how glyphs are
        // smoothed.
        EXPECT_GT(canvas.Find(row.expected).count, 20) << row.what;
        EXPECT_EQ(0, canvas.Find(row.absent).count) << row.what;
    }
}

TEST(Label, DisabledBackground)
{
    CHost host;
    struct Row {
        const char* what;
        bool enabled;
        DWORD disabledBk;
        POINT probe;
        // 0 is not a colour here: it selects the looser check for the translucent row.
        DWORD expected;
    };
    // Painted with the paint rectangle (0, 0, 50, 20) inside the 100 x 20 item.
    const Row rows[] = {
        {"disabled, opaque: the paint rectangle", false, 0xFF00FF00, {10, 10}, 0xFF00FF00},
        {"disabled, opaque: not beyond it", false, 0xFF00FF00, {70, 10}, kWhite},
        {"disabled, translucent: the whole item", false, 0x8000FF00, {70, 10}, 0},
        {"disabled without a colour: the normal background", false, 0, {10, 10}, 0xFFFF0000},
        {"enabled: the normal background", true, 0xFF00FF00, {10, 10}, 0xFFFF0000},
    };
    for (const Row& row : rows) {
        CLabelUI label;
        host.Adopt(&label, RECT{0, 0, 100, 20});
        label.SetBkColor(0xFFFF0000);
        label.SetDisabledBkColor(row.disabledBk);
        label.SetEnabled(row.enabled);
        CCanvas canvas(100, 20, kWhite);
        canvas.Paint(label, RECT{0, 0, 50, 20});
        const DWORD got = canvas.At(row.probe.x, row.probe.y);
        // In the translucent case alpha 80 is about one half: white's red falls from 255 to about
        // 127 and its green stays near 255. Over the red normal background green would reach only
        // about 128 and fail the test, so this also shows that the red was not painted beneath.
        if (row.expected != 0) {
            // The alpha byte is set before comparing, because GDI drawing does not maintain it and
            // just the colour counts.
            EXPECT_EQ(row.expected, got | 0xFF000000) << row.what;
        } else {
            // Half green over white.
            EXPECT_TRUE(((got >> 8) & 0xFF) > 200 && ((got >> 16) & 0xFF) < 160) << row.what;
        }
    }
}

// Reads the plan three times: with defaults, with each effect set, and with values that cancel the
// effects. Nothing is painted and no window is needed.
TEST(LabelEffect, PlanFromProperties)
{
    CLabelUI label;
    label.SetTextColor(0xFFFF0000);
    // 100 wide and 30 high, away from the origin, so sizes and positions cannot be confused in the
    // expected values.
    const RECT rc = {10, 20, 110, 50};

    TTextEffectPlan p = label.GetTextEffectPlan(rc);
    EXPECT_EQ(1, p.format.iLineAlign) << "DT_VCENTER: centre";
    EXPECT_EQ(0, p.format.iAlign);
    EXPECT_EQ(0x1000, p.format.iFlags) << "one line: no wrap";
    EXPECT_FLOAT_EQ(10, p.rcLayout.x);
    EXPECT_FLOAT_EQ(20, p.rcLayout.y);
    EXPECT_FLOAT_EQ(100, p.rcLayout.width);
    EXPECT_FLOAT_EQ(30, p.rcLayout.height);
    // The gradient's points do not include the rectangle's position: they start from 0, not from
    // 10 and 20.
    EXPECT_EQ(0, p.ptGradientFrom.x);
    EXPECT_EQ(30, p.ptGradientTo.y) << "gradient length 0: the text height";
    EXPECT_EQ(0xFFFF0000u, p.dwTextFrom);
    EXPECT_EQ(0xFFFF0000u, p.dwTextTo) << "no second colour: solid";
    EXPECT_EQ(0xFF000000u, p.dwShadowTo) << "no second shadow colour: solid";
    EXPECT_FALSE(p.bGlow);
    EXPECT_FALSE(p.bStroke);
    EXPECT_FALSE(p.bShadow);

    label.SetGradientAngle(15);
    label.SetGradientLength(44);
    label.SetTextColor1(0xFF0000FF);
    label.SetTextShadowColorA(0xFF00FF00);
    label.SetTextShadowColorB(0xFF008000);
    label.SetShadowOffset(3, -135);
    label.SetEnabledShadow(true);
    label.SetEnabledLuminous(true);
    label.SetEnabledStroke(true);
    label.SetStrokeColor(0xFF123456);
    label.SetTextRenderingHint(5);
    label.SetAttribute(L"align", L"right");
    label.SetAttribute(L"valign", L"bottom");
    label.SetMultiLine(true);
    // The plan is a copy of the state at the time of the call, so it has to be fetched again after
    // the setters.
    p = label.GetTextEffectPlan(rc);
    EXPECT_EQ(2, p.format.iLineAlign);
    EXPECT_EQ(2, p.format.iAlign);
    // Several lines drop the no-wrap flag 0x1000 that the single-line plan had.
    EXPECT_EQ(0, p.format.iFlags);
    EXPECT_EQ(5, p.iRenderingHint);
    // The angle serves directly as the x of the start point and the length as the y of the end
    // point: the line runs from (15, 0) to (0, 44).
    EXPECT_EQ(15, p.ptGradientFrom.x);
    EXPECT_EQ(0, p.ptGradientFrom.y);
    EXPECT_EQ(0, p.ptGradientTo.x);
    EXPECT_EQ(44, p.ptGradientTo.y);
    EXPECT_EQ(0xFF0000FFu, p.dwTextTo);
    EXPECT_EQ(0xFF00FF00u, p.dwShadowFrom);
    EXPECT_EQ(0xFF008000u, p.dwShadowTo);
    // The shadow rectangle is the text's, moved by the offset (3, 3): 10 + 3 and 20 + 3.
    EXPECT_FLOAT_EQ(13, p.rcShadow.x);
    EXPECT_FLOAT_EQ(23, p.rcShadow.y);
    EXPECT_TRUE(p.bGlow);
    // The glow has the size of the text rectangle, and its small copy is that size divided by the
    // fuzziness, here still the default 3.
    EXPECT_EQ(100, p.nGlowWidth);
    EXPECT_EQ(30, p.nGlowHeight);
    EXPECT_EQ(33, p.nGlowSmallWidth) << "100 / 3";
    EXPECT_EQ(10, p.nGlowSmallHeight);
    EXPECT_EQ(3, p.ptGlowOffset.x);
    EXPECT_EQ(3, p.ptGlowOffset.y);
    EXPECT_TRUE(p.bStroke);
    EXPECT_EQ(0xFF123456u, p.dwStroke);
    EXPECT_EQ(32, p.ptStrokeTo.y) << "text height + 2";
    EXPECT_TRUE(p.bShadow);

    // 100 / 1000 and 30 / 1000 would both round down to 0, and a bitmap needs at least one pixel
    // each way.
    label.SetLuminousFuzzy(1000.0f);
    // The switches for stroke and shadow are still on from above, so the colours alone turn the
    // two effects off.
    label.SetStrokeColor(0);
    label.SetTextShadowColorA(0);
    label.SetTextShadowColorB(0);
    label.SetAttribute(L"align", L"center");
    p = label.GetTextEffectPlan(rc);
    EXPECT_EQ(1, p.nGlowSmallWidth) << "at least one pixel";
    EXPECT_EQ(1, p.nGlowSmallHeight);
    EXPECT_EQ(1, p.format.iAlign);
    EXPECT_FALSE(p.bStroke) << "stroke colour 0: no outline";
    EXPECT_FALSE(p.bShadow) << "both shadow colours 0: no shadow";
}

// Coarse pixels of each effect: red text on white in a 240 x 60 label at
// the canvas's top-left.
TEST(LabelEffect, EachEffectShows)
{
    CHost host;
    // Paints one label with the common settings. The setup runs last, so it can add to them or
    // override them, and the canvas comes from the caller because it is examined after the label
    // is gone.
    auto paint = [&](const std::function<void(CLabelUI&)>& setup, CCanvas& canvas) {
        CLabelUI label;
        host.Adopt(&label, RECT{0, 0, 240, 60});
        label.SetFont(2);
        label.SetText(L"Vexa VPN");
        label.SetTextColor(0xFFFF0000);
        label.SetEnabledEffect(true);
        label.SetAttribute(L"align", L"center");
        setup(label);
        canvas.Paint(label);
    };
    CCanvas plain(240, 60, kWhite);
    paint([](CLabelUI&) {}, plain);
    // The plain text is the reference: its box says where the glyphs lie, and the effects below
    // are measured against it.
    const CCanvas::TMatch text = plain.Find(Reddish);
    ASSERT_GT(text.count, 50);
    // With neither green nor blue in the plain text, such pixels later on can only come from an
    // effect.
    EXPECT_EQ(0, plain.Find(Greenish).count + plain.Find(Bluish).count);

    // Red to blue over the label's height: the glyphs' top is red, their
    // bottom blue.
    CCanvas gradient(240, 60, kWhite);
    paint([](CLabelUI& l) { l.SetTextColor1(0xFF0000FF); }, gradient);
    // Two bands of 4 rows at the upper and lower end of the glyphs, taken from the plain text's
    // box and not from the label, whose edges are empty.
    const RECT top = {0, text.box.top, 240, text.box.top + 4};
    const RECT bottom = {0, text.box.bottom - 4, 240, text.box.bottom};
    // White has equal red and blue and is not counted. The margin of 40 also leaves out pixels
    // that are close to a balance of the two.
    EXPECT_GT(gradient.Find([](int r, int, int b) { return r > b + 40; }, top).count, 5);
    EXPECT_EQ(0, gradient.Find([](int r, int, int b) { return b > r + 40; }, top).count);
    EXPECT_GT(gradient.Find([](int r, int, int b) { return b > r + 40; }, bottom).count, 5);
    EXPECT_EQ(0, gradient.Find([](int r, int, int b) { return r > b + 40; }, bottom).count);

    // Four green copies one pixel round the text.
    CCanvas stroke(240, 60, kWhite);
    paint(
        [](CLabelUI& l) {
            l.SetEnabledStroke(true);
            l.SetStrokeColor(0xFF00C000);
        },
        stroke);
    const CCanvas::TMatch outline = stroke.Find(Greenish);
    EXPECT_GT(outline.count, 50);
    // The outline should reach one pixel past the glyphs on the left and on the right; another
    // pixel of tolerance covers smoothing.
    EXPECT_LE(std::abs(int(outline.box.left - (text.box.left - 1))), 1);
    EXPECT_LE(std::abs(int(outline.box.right - (text.box.right + 1))), 1);
    CCanvas strokeOff(240, 60, kWhite);
    paint(
        [](CLabelUI& l) {
            // A stroke colour alone draws nothing: the switch is needed as well.
            l.SetEnabledStroke(false);
            l.SetStrokeColor(0xFF00C000);
        },
        strokeOff);
    EXPECT_EQ(0, strokeOff.Find(Greenish).count);

    // A blue shadow 4 pixels right and down.
    CCanvas shadow(240, 60, kWhite);
    paint(
        [](CLabelUI& l) {
            l.SetEnabledShadow(true);
            l.SetTextShadowColorA(0xFF0000FF);
            l.SetShadowOffset(4, -135);
        },
        shadow);
    const CCanvas::TMatch blue = shadow.Find(Bluish);
    // The red text covers part of its shadow, so a smaller count is asked for than for the text.
    ASSERT_GT(blue.count, 20);
    // With the offset (4, 4) the left and the bottom edge of the blue pixels must both have moved
    // by 4, give or take one.
    EXPECT_LE(std::abs(int(blue.box.left - (text.box.left + 4))), 1);
    EXPECT_LE(std::abs(int(blue.box.bottom - (text.box.bottom + 4))), 1);

    // The glow: a soft copy that reaches beyond the glyphs.
    CCanvas glow(240, 60, kWhite);
    paint(
        [](CLabelUI& l) {
            l.SetEnabledLuminous(true);
            l.SetLuminousFuzzy(4.0f);
        },
        glow);
    // Blurred pixels are too pale for a test on red, so both pictures are compared by what is not
    // white.
    const CCanvas::TMatch soft = glow.Find(NotWhite);
    const CCanvas::TMatch sharp = plain.Find(NotWhite);
    // The glow has to add more than a tenth: with 1000 pixels of plain text, more than 1100 are
    // needed.
    EXPECT_GT(soft.count, sharp.count + sharp.count / 10);
    // One side reaching further is enough, since how far the blur spreads differs between GDI+
    // implementations.
    EXPECT_TRUE(soft.box.left < sharp.box.left || soft.box.top < sharp.box.top || soft.box.right > sharp.box.right ||
                soft.box.bottom > sharp.box.bottom);
}

// A text rectangle of width 0 makes the glow's bitmaps fail: the glow is
// skipped and the other steps still draw.
TEST(LabelEffect, FailedGdiplusObjectsAreSkipped)
{
    CHost host;
    CLabelUI label;
    host.Adopt(&label, RECT{0, 0, 240, 60});
    label.SetFont(2);
    label.SetText(L"Vexa");
    label.SetTextColor(0xFFFF0000);
    label.SetEnabledEffect(true);
    label.SetEnabledLuminous(true);
    label.SetEnabledShadow(true);
    label.SetTextShadowColorA(0xFF0000FF);
    label.SetShadowOffset(3, -135);
    // Left and right padding of 120 use up the whole width of 240, which leaves the text rectangle
    // a width of 0.
    label.SetTextPadding(120, 0, 120, 0);
    const TTextEffectPlan plan = label.GetTextEffectPlan(label.GetTextRect());
    // Makes sure that the case is really the one meant: with a glow width above 0 the bitmaps
    // would be created and the test would show nothing.
    ASSERT_EQ(0, plan.nGlowWidth);
    CCanvas canvas(240, 60, kWhite);
    canvas.Paint(label);
    // Shadow and text are looked for separately, so a paint that gave up after the glow, or
    // between these two steps, is noticed.
    EXPECT_GT(canvas.Find(Bluish).count, 10) << "the shadow after the failed glow";
    EXPECT_GT(canvas.Find(Reddish).count, 10) << "the text after the failed glow";
}
