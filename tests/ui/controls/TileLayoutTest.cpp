// The tile layout: cells in row and column mode, gaps spread over the width,
// hidden children keeping their cell in column mode, placement inside the
// cell, the content size for the scroll bars, and the add limit.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "ui/controls/TileLayout.h"

using namespace VexaUI;
using namespace layouttest;

namespace {

// The origin is deliberately not (0,0), while the expected rectangles start at (0,0), relative to
// the layout's corner. An arrangement that left out its own position would therefore fail.
RECT At(int width, int height)
{
    return RECT{10, 20, 10 + width, 20 + height};
}

// The default of 80 x 80 is the cell size the layout uses in the rows that set no item size.
RECT Cell(int x, int y, int w = 80, int h = 80)
{
    return RECT{x, y, x + w, y + h};
}

// Row mode fits as many columns as the width holds: 250 / 80 gives 3, and the 10 pixels left over
// make two gaps of 5, so x is 0, 85, 170. With a child padding of 10 a third column would need 80
// * 3 + 20 = 260, so two remain and the given gap is kept. Seven children then make three rows,
// and with a vertical gap of 4 the height is 3 * 80 + 2 * 4 = 248.
TEST(TileLayout, ArrangementTable)
{
    const wchar_t* any = L"";
    // In row mode a hidden child gives up its cell to the next one; with a fixed row count the
    // cell stays empty and the next child goes to the one after it.
    const wchar_t* hidden = L"visible=\"false\"";
    // Each row holds a title, the layout's attributes, its area, the children's attributes, their
    // expected rectangles and the content size. With rows="2", five children need three columns:
    // 300 - 240 leaves 60, or 30 per gap, so x is 0, 110, 220, and 200 - 160 leaves one vertical
    // gap of 40, so y is 0 and 120. The content width of 240 leaves the spread gaps out, while a
    // gap that was set counts: 80 + 3 + 80 = 163.
    const TArrangeCase rows[] = {
        {"width 250, items of 80: 3 columns at 0, 85, 170",
         L"",
         At(250, 300),
         {any, any, any, any},
         {Cell(0, 0), Cell(85, 0), Cell(170, 0), Cell(0, 80)},
         {250, 160}},
        {"the same with child padding 10: 2 columns, the gap stays 10",
         L"childpadding=\"10\"",
         At(250, 300),
         {any, any, any},
         {Cell(0, 0), Cell(90, 0), Cell(0, 80)},
         {250, 160}},
        {"narrower than one item: one column, the item's width needed",
         L"",
         At(50, 300),
         {any, any},
         {Cell(0, 0), Cell(0, 80)},
         {80, 160}},
        {"seven children in three columns: three rows with their gaps",
         L"childvpadding=\"4\"",
         At(250, 300),
         {any, any, any, any, any, any, any},
         {Cell(0, 0), Cell(85, 0), Cell(170, 0), Cell(0, 84), Cell(85, 84), Cell(170, 84), Cell(0, 168)},
         {250, 248}},
        {"row mode skips hidden children",
         L"",
         At(250, 300),
         {any, hidden, any},
         {Cell(0, 0), {0, 0, 0, 0}, Cell(85, 0)},
         {250, 80}},
        {"every child hidden still counts one row",
         L"childvpadding=\"4\"",
         At(250, 300),
         {hidden, hidden},
         {{0, 0, 0, 0}, {0, 0, 0, 0}},
         {250, 80}},
        {"a fixed column count spreads its gap over the width",
         L"columns=\"2\"",
         At(250, 300),
         {any, any, any},
         {Cell(0, 0), Cell(170, 0), Cell(0, 80)},
         {250, 160}},
        {"one fixed column has no gap",
         L"columns=\"1\" childpadding=\"7\"",
         At(250, 300),
         {any, any},
         {Cell(0, 0), Cell(0, 80)},
         {80, 160}},
        {"rows 2 with five children: three columns, filled top to bottom; the hidden one keeps its cell",
         L"rows=\"2\"",
         At(300, 200),
         {any, hidden, any, any, any},
         {Cell(0, 0), {0, 0, 0, 0}, Cell(110, 0), Cell(110, 120), Cell(220, 0)},
         {240, 200}},
        {"column mode with both gaps set",
         L"rows=\"2\" childpadding=\"3\" childvpadding=\"6\"",
         At(300, 200),
         {any, any, any},
         {Cell(0, 0), Cell(0, 86), Cell(83, 0)},
         {163, 200}},
        {"one fixed row has no vertical gap; the columns spread over the width",
         L"rows=\"1\" childvpadding=\"9\"",
         At(300, 200),
         {any, any},
         {Cell(0, 0), Cell(220, 0)},
         {160, 200}},
        {"padding 2 in an 80 x 80 cell, left and top: (2,2) to (74,74)",
         L"",
         At(80, 80),
         {L"padding=\"2,2,2,2\""},
         {{2, 2, 74, 74}},
         {80, 80}},
        {"centred in the cell by its max size",
         L"childalign=\"center\" childvalign=\"vcenter\"",
         At(80, 80),
         {L"maxwidth=\"40\" maxheight=\"30\""},
         {{20, 25, 60, 55}},
         {80, 80}},
        {"right and bottom in the cell",
         L"childalign=\"right\" childvalign=\"bottom\"",
         At(80, 80),
         {L"maxwidth=\"40\" maxheight=\"30\" padding=\"1,2,3,4\""},
         {{41, 52, 77, 76}},
         {80, 80}},
        {"the item size, inset and a floating child",
         L"itemsize=\"50,30\" inset=\"5,5,5,5\"",
         At(110, 100),
         {any, L"float=\"true\" pos=\"1,2,11,12\"", any},
         {{5, 5, 55, 35}, {1, 2, 11, 12}, {55, 5, 105, 35}},
         {100, 30}},
        {"children do not choose their size",
         L"itemsize=\"50\"",
         At(100, 100),
         {L"width=\"200\" height=\"10\""},
         {{0, 0, 50, 0}},
         {100, 0}},
        {"an empty layout needs nothing", L"", At(100, 100), {}, {}, {0, 0}},
    };
    // The same runner serves every row, so a new case needs only a new entry. Floating children
    // get their anchors and use up no cell, which is why the third child of that row lands in the
    // second cell at 5 + 50 = 55.
    for (const TArrangeCase& row : rows) RunArrangeCase<CTileLayoutUI>(row);
}

TEST(TileLayout, AddLimitAndSetters)
{
    CTileLayoutUI tiles;
    EXPECT_STREQ(L"TileLayout", tiles.GetTypeName());
    EXPECT_EQ(&tiles, tiles.QueryByName(L"TileLayout"));
    EXPECT_NE(nullptr, tiles.QueryByName(L"IContainer"));
    // The counts set here, 2 and 3, are what the next call must leave alone, and they also give
    // the limit of six used below.
    tiles.ApplyAttributes(L"columns=\"2\" rows=\"3\" childvpadding=\"-4\"");
    EXPECT_EQ(0, tiles.GetChildVPadding()) << "a negative gap becomes 0";
    tiles.ApplyAttributes(L"columns=\"-1\" rows=\"-2\"");
    EXPECT_EQ(2, tiles.GetColumns()) << "negative counts are ignored";
    EXPECT_EQ(3, tiles.GetRows());

    // Columns 2 x rows 3: six children, hidden ones included; the seventh is
    // refused by both adds and stays the caller's.
    for (int i = 0; i < 6; ++i) {
        auto* child = new CControlUI;
        if (i == 2) child->SetVisible(false);
        // Even numbers go in at the front and odd ones at the end, so both ways of adding count
        // towards the one limit.
        ASSERT_TRUE(i % 2 ? tiles.Add(child) : tiles.AddAt(child, 0)) << i;
    }
    // May live on the stack only because both adds refuse it. The accepted children are created
    // with new and left to the layout.
    CControlUI seventh;
    EXPECT_FALSE(tiles.Add(&seventh));
    EXPECT_FALSE(tiles.AddAt(&seventh, 0));
    EXPECT_EQ(6, tiles.GetCount());
    EXPECT_FALSE(tiles.Add(nullptr));
    tiles.Remove(tiles.GetItemAt(0));
    CControlUI* again = new CControlUI;
    // Brings the count back to six, the full 2 x 3, so the next add succeeds only because the
    // column count has been set to 0.
    EXPECT_TRUE(tiles.Add(again)) << "room again after a removal";
    tiles.SetColumns(0);
    EXPECT_TRUE(tiles.Add(new CControlUI)) << "no limit while one of the counts is 0";
}

}  // namespace
