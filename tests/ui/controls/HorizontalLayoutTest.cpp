// The horizontal layout's arrangement: the mirror of the vertical one, with
// auto-width children, auto-height and vertical alignment.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "ui/controls/HorizontalLayout.h"

using namespace VexaUI;
using namespace layouttest;

namespace {

// Arranges layouts from attribute strings and compares the resulting rectangles with a table, then
// asks a bare layout about its class names and its separator strip. A table row holds the layout's
// attributes, its rectangle, the attributes of its children, the expected child rectangles and the
// expected size. The expected rectangles count from the layout's own top-left corner.
// RunArrangeCase does the building and comparing, while the second test calls the layout directly
// because the strip depends on calls made in a certain order.
RECT At(int width, int height)
{
    // The origin is not (0, 0), so a child placed without it would show up: At(101, 100) is {10,
    // 20, 111, 120}.
    return RECT{10, 20, 10 + width, 20 + height};
}

TEST(HorizontalLayout, ArrangementTable)
{
    // Stretching shares what is left: 101 - 30 = 71 gives 35 and 36. Centring gives (100 - 20) / 2
    // + 6 - 2 = 44, and a min width of 30 pushes the last child past the layout's edge to 120.
    const TArrangeCase rows[] = {
        {"widths 30, stretch, stretch in 101: 35 and the remainder 36",
         L"",
         At(101, 100),
         {L"width=\"30\"", L"", L""},
         {{0, 0, 30, 100}, {30, 0, 65, 100}, {65, 0, 101, 100}},
         {101, 0}},
        {"an auto-width child keeps its measured width and is not stretched",
         L"",
         At(100, 100),
         {L"autocalwidth=\"true\" measure=\"40,0\"", L""},
         {{0, 0, 40, 100}, {40, 0, 100, 100}},
         {100, 0}},
        {"a fixed width that measures 0 stretches",
         L"",
         At(100, 100),
         {L"width=\"50\" measure=\"0,10\"", L"width=\"30\""},
         {{0, 0, 70, 100}, {70, 0, 100, 100}},
         {100, 10}},
        {"child padding 5 between three counted children",
         L"childpadding=\"5\"",
         At(100, 100),
         {L"width=\"20\"", L"", L"width=\"20\""},
         {{0, 0, 20, 100}, {25, 0, 75, 100}, {80, 0, 100, 100}},
         {100, 0}},
        {"vertical centring shifts by the top padding less the bottom one",
         L"childvalign=\"vcenter\"",
         At(101, 100),
         {L"width=\"20\" height=\"20\" padding=\"0,6,0,2\""},
         {{0, 44, 20, 64}},
         {20, 28}},
        {"bottom alignment keeps the bottom padding",
         L"childvalign=\"bottom\"",
         At(100, 100),
         {L"width=\"20\" height=\"20\" padding=\"0,0,0,5\""},
         {{0, 75, 20, 95}},
         {20, 25}},
        {"an auto-height child takes its measured height",
         L"",
         At(100, 100),
         {L"autocalheight=\"true\" width=\"20\" measure=\"20,30\""},
         {{0, 0, 20, 30}},
         {20, 30}},
        {"hidden children take no room, floating ones go by their anchors",
         L"",
         At(101, 100),
         {L"width=\"30\"", L"visible=\"false\" width=\"50\"", L"float=\"true\" pos=\"5,6,25,16\"", L""},
         {{0, 0, 30, 100}, {0, 0, 0, 0}, {5, 6, 25, 16}, {30, 0, 101, 100}},
         {101, 0}},
        {"the min width raises the last stretchable child",
         L"",
         At(100, 100),
         {L"width=\"90\"", L"minwidth=\"30\""},
         {{0, 0, 90, 100}, {90, 0, 120, 100}},
         {120, 0}},
        {"an empty layout needs nothing", L"", At(100, 100), {}, {}, {0, 0}},
    };
    for (const TArrangeCase& row : rows) RunArrangeCase<CHorizontalLayoutUI>(row);
}

TEST(HorizontalLayout, ClassWordsAndSeparatorStrip)
{
    CHorizontalLayoutUI layout;
    EXPECT_STREQ(L"HorizontalLayout", layout.GetTypeName());
    // A name is answered for the class itself and for its base Container, but not for the sibling
    // layout.
    EXPECT_EQ(&layout, layout.QueryByName(L"HorizontalLayout"));
    EXPECT_EQ(nullptr, layout.QueryByName(L"VerticalLayout"));
    EXPECT_NE(nullptr, layout.QueryByName(L"Container"));
    layout.ApplyAttributes(L"sepwidth=\"4\"");
    EXPECT_EQ(ControlFlagCursor, layout.GetInputFlags());
    // The strip lies along the right edge for a positive width: 60 - 4 = 56.
    layout.Arrange(RECT{10, 0, 60, 20}, false);
    EXPECT_EQ(Describe(RECT{56, 0, 60, 20}), Describe(layout.GetThumbRect()));
    // A separator wider than the layout reaches beyond it.
    layout.SetSepWidth(80);
    EXPECT_EQ(Describe(RECT{-20, 0, 60, 20}), Describe(layout.GetThumbRect()));
    // A negative width moves the strip to the left edge: it starts at 10 and ends at 10 + 80 = 90.
    layout.SetSepWidth(-80);
    EXPECT_EQ(Describe(RECT{10, 0, 90, 20}), Describe(layout.GetThumbRect()));
}

}  // namespace
