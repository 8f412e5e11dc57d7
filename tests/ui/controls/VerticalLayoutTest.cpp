// The vertical layout's arrangement: measure, stretch with the rounding
// remainder, min/max clamps, paddings, alignment, hidden and floating
// children, and the content size handed to the scroll bars.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "ui/controls/VerticalLayout.h"

using namespace VexaUI;
using namespace layouttest;

namespace {

// Every layout sits at (10,20); expected rectangles are relative to it.
RECT At(int width, int height)
{
    // A width of 100 and a height of 101 give (10,20) to (110,121).
    return RECT{10, 20, 10 + width, 20 + height};
}

// Fixed heights, paddings and gaps are taken off first and the stretchable children share the
// rest. In the first row 101 - 30 = 71 is split in two: 35 for the first and the remaining 36 for
// the last, so no pixel is lost at the bottom edge. With child padding 5 the middle child gets 100
// - 20 - 20 - 10 = 50 and spans 25 to 75.
TEST(VerticalLayout, ArrangementTable)
{
    // The last pair in each row is the content size. Its width counts only what children ask for
    // themselves: stretched ones add 0, a width of 40 with a left padding of 10 gives 50, and
    // paddings alone give the largest sum, 3 + 5 = 8. Its height may exceed the area, as with 80 +
    // 40 = 120 in a height of 100, where the stretchable child between them shrinks to nothing.
    const TArrangeCase rows[] = {
        {"heights 30, stretch, stretch in 101: 35 and the remainder 36",
         L"",
         At(100, 101),
         {L"height=\"30\"", L"", L""},
         {{0, 0, 100, 30}, {0, 30, 100, 65}, {0, 65, 100, 101}},
         {0, 101}},
        {"a stretchable child keeps its min height in a too small area",
         L"",
         At(100, 40),
         {L"height=\"30\"", L"minheight=\"50\""},
         {{0, 0, 100, 30}, {0, 30, 100, 80}},
         {0, 80}},
        {"child padding 5 between three counted children",
         L"childpadding=\"5\"",
         At(100, 100),
         {L"height=\"20\"", L"", L"height=\"20\""},
         {{0, 0, 100, 20}, {0, 25, 100, 75}, {0, 80, 100, 100}},
         {0, 100}},
        {"one counted child adds no child padding",
         L"childpadding=\"5\"",
         At(100, 100),
         {L"height=\"20\"", L"height=\"50\" visible=\"false\""},
         {{0, 0, 100, 20}, {0, 0, 0, 0}},
         {0, 20}},
        {"hidden children take no room, floating ones go by their anchors",
         L"",
         At(100, 100),
         {L"height=\"30\"", L"visible=\"false\" height=\"50\"", L"float=\"true\" pos=\"5,6,25,16\"", L""},
         {{0, 0, 100, 30}, {0, 0, 0, 0}, {5, 6, 25, 16}, {0, 30, 100, 100}},
         {0, 100}},
        {"paddings around a fixed and a stretched child",
         L"",
         At(100, 100),
         {L"height=\"20\" padding=\"3,4,5,6\"", L"padding=\"1,2,3,4\""},
         {{3, 4, 95, 24}, {1, 32, 97, 96}},
         {8, 100}},
        {"centre alignment ignores the horizontal paddings",
         L"childalign=\"center\"",
         At(100, 100),
         {L"width=\"40\" height=\"20\" padding=\"10,0,0,0\""},
         {{30, 0, 70, 20}},
         {50, 20}},
        {"right alignment keeps the right padding",
         L"childalign=\"right\"",
         At(100, 100),
         {L"width=\"40\" height=\"20\" padding=\"0,0,7,0\""},
         {{53, 0, 93, 20}},
         {47, 20}},
        {"an auto-width child takes its measured width",
         L"",
         At(100, 100),
         {L"autocalwidth=\"true\" measure=\"30,20\""},
         {{0, 0, 30, 20}},
         {30, 20}},
        {"the max height stops the last stretchable child",
         L"",
         At(100, 100),
         {L"", L"maxheight=\"40\""},
         {{0, 0, 100, 50}, {0, 50, 100, 90}},
         {0, 90}},
        {"fixed heights beyond the area leave nothing to stretch",
         L"",
         At(100, 100),
         {L"height=\"80\"", L"", L"height=\"40\""},
         {{0, 0, 100, 80}, {0, 80, 100, 80}, {0, 80, 100, 120}},
         {0, 120}},
        {"the inset shrinks the area", L"inset=\"5,6,7,8\"", At(100, 100), {L""}, {{5, 6, 93, 92}}, {0, 86}},
        {"an empty layout needs nothing", L"", At(100, 100), {}, {}, {0, 0}},
    };
    // Limits are applied after the split. Two children share 100 as 50 each, the second is held at
    // 40, and the content ends at 90 because the 10 pixels are not handed back to the first.
    for (const TArrangeCase& row : rows) RunArrangeCase<CVerticalLayoutUI>(row);
}

TEST(VerticalLayout, StretchableChildrenAreOfferedTheHeightLeft)
{
    // The second pass offers each child the height not yet used, so a child
    // that measures itself sees the space below the ones placed before it.
    CVerticalLayoutUI layout;
    auto* first = new CSizedUI;
    // The top padding of 2 is there to show that a child's padding is also taken from what the
    // next child is offered.
    first->ApplyAttributes(L"height=\"30\" padding=\"0,2,0,0\"");
    auto* second = new CSizedUI;
    // The order of these two adds is the order of placement, and the second child's offer depends
    // on it.
    layout.Add(first);
    layout.Add(second);
    layout.SetChildPadding(4);
    layout.Arrange(RECT{0, 0, 100, 100}, false);
    // One offer per pass. The count is checked before the entries are read, since an index past
    // the end would be undefined.
    ASSERT_EQ(2u, second->offered.size());
    EXPECT_EQ(100, second->offered[0].cy) << "first pass: the whole height";
    EXPECT_EQ(100 - 2 - 30 - 4, second->offered[1].cy) << "second pass: what the first child left";
    // A fixed height overrides the space left, so the first child is not offered everything below
    // its padding.
    EXPECT_EQ(30, first->offered[1].cy) << "lowered to the fixed height";
}

TEST(VerticalLayout, ClassWordsAndSeparatorAttributes)
{
    CVerticalLayoutUI layout;
    EXPECT_STREQ(L"VerticalLayout", layout.GetTypeName());
    EXPECT_EQ(&layout, layout.QueryByName(L"VerticalLayout"));
    EXPECT_NE(nullptr, layout.QueryByName(L"IContainer"));
    EXPECT_EQ(0u, layout.GetInputFlags()) << "no separator, no cursor";
    layout.ApplyAttributes(L"sepheight=\"-6\" sepimm=\"true\"");
    // The sign is kept, not dropped: it picks the edge the strip lies on, as the rectangle below
    // shows.
    EXPECT_EQ(-6, layout.GetSepHeight());
    EXPECT_TRUE(layout.IsSepImmMode());
    // The cursor flag needs both a separator height other than 0 and an enabled layout; the checks
    // before and after this one take away one condition each.
    EXPECT_EQ(ControlFlagCursor, layout.GetInputFlags());
    layout.SetEnabled(false);
    EXPECT_EQ(0u, layout.GetInputFlags()) << "disabled";
    // The mode was on, so the test also shows that a word other than "true" switches it off and
    // does not merely leave it as it was.
    layout.ApplyAttributes(L"sepimm=\"True\"");
    EXPECT_FALSE(layout.IsSepImmMode()) << "only the exact word";

    // The strip stays inside the layout on both edges.
    layout.Arrange(RECT{0, 0, 50, 10}, false);
    // A height of -6 puts the strip at the top, from 0 to 6 of the 10 pixels. The larger heights
    // below are cut to the full 0 to 10, and they take effect without another Arrange.
    EXPECT_EQ(Describe(RECT{0, 0, 50, 6}), Describe(layout.GetThumbRect()));
    layout.SetSepHeight(30);
    EXPECT_EQ(Describe(RECT{0, 0, 50, 10}), Describe(layout.GetThumbRect()));
    layout.SetSepHeight(-30);
    EXPECT_EQ(Describe(RECT{0, 0, 50, 10}), Describe(layout.GetThumbRect()));
}

}  // namespace
