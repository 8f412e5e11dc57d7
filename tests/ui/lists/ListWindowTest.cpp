// One list with a header, columns, alternate rows, lines, a horizontal bar,
// rows of labels and rows of column texts, built from a layout file and
// painted in a real window. Checked on the off-screen bitmap's pixels; held
// on screen for a person when VEXA_HOLD_WINDOW_MS is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "test_support.h"
#include "ui/lists/ListHBoxElement.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListTextElement.h"

using namespace VexaUI;
using namespace listtest;

namespace {

DWORD Rgb(const std::vector<DWORD>& px, int width, int x, int y)
{
    return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// Pixels of a rectangle with a channel well below the light fills: text.
int Ink(const std::vector<DWORD>& px, int width, RECT rc)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const DWORD c = Rgb(px, width, x, y);
            if (((c >> 16) & 0xFF) < 180 || ((c >> 8) & 0xFF) < 180 || (c & 0xFF) < 180) ++n;
        }
    return n;
}

}  // namespace

TEST(ListWindow, EveryPartPaintedInARealWindow)
{
    ASSERT_TRUE(::SetCurrentDirectoryW(vexatest::SourcePath(L"tests/ui/lists/data").c_str()));
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    windowtest::CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"list_window.xml", nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"Vexa list", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& m = window.manager;
    ASSERT_NE(nullptr, m.GetRoot()) << "the layout was read";
    auto* list = static_cast<CListUI*>(m.FindControlByName(L"lines"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(static_cast<CControlUI*>(list->GetHeader()), m.FindControlByName(L"header"))
        << "the layout's header replaced the list's own";
    EXPECT_EQ(4, list->GetListAppearance()->nColumns);
    EXPECT_EQ(8, list->GetCount());

    // Column texts of the text rows.
    const wchar_t* texts[4][4] = {{L"新加坡 01", L"45 ms", L"中", L"新加坡"},
                                  {L"韩国 02", L"52 ms", L"低", L"韩国首尔"},
                                  {L"英国 01", L"190 ms", L"高", L"英国伦敦"},
                                  {L"德国 02", L"176 ms", L"中", L"德国法兰克福"}};
    const wchar_t* textRows[4] = {L"t3", L"t4", L"t6", L"t7"};
    for (int r = 0; r < 4; ++r) {
        auto* row = static_cast<CListTextElementUI*>(m.FindControlByName(textRows[r]));
        ASSERT_NE(nullptr, row);
        for (int c = 0; c < 4; ++c) row->SetColumnText(c, texts[r][c]);
    }
    window.CenterWindow();
    window.Show(true, true);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();

    // The second row selected, the pointer over the fourth.
    ASSERT_TRUE(list->SelectItem(1, false, true));
    const RECT hotRow = m.FindControlByName(L"t3")->GetPos();
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(hotRow.left + 60, hotRow.top + 10));
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();

    ASSERT_NE(nullptr, m.GetOffscreenBitmap());
    int width = 0, height = 0;
    const std::vector<DWORD> px = windowtest::ReadPixels(m.GetOffscreenBitmap(), width, height);
    ASSERT_EQ(460, width);
    ASSERT_EQ(300, height);

    // The horizontal bar shows: four columns of 470 in a list of 434.
    CScrollBarUI* hbar = list->GetHorizontalScrollBar();
    ASSERT_TRUE(hbar && hbar->IsVisible());
    const TListInfo& a = *list->GetListAppearance();
    EXPECT_EQ(470, a.rcColumn[3].right - a.rcColumn[0].left);
    EXPECT_EQ(list->GetList()->GetPos().left + 0, a.rcColumn[0].left);

    // Rows: alternate fill on the first, third ... visible rows; the
    // selected and the hot row in their colours.
    const wchar_t* rows[] = {L"r0", L"r1", L"r2", L"t3", L"t4", L"r5"};
    const DWORD fills[] = {0xF3F7FC, 0xCADEF7, 0xF3F7FC, 0xE3EEFB, 0xF3F7FC, 0xFFFFFF};
    for (int i = 0; i < 6; ++i) {
        const RECT rc = m.FindControlByName(rows[i])->GetPos();
        // Just right of the first column's line, near the bottom: no text there.
        const int x = a.rcColumn[0].right + 3;
        EXPECT_EQ(fills[i], Rgb(px, width, x, rc.bottom - 3)) << "row " << i;
        // Every cell of every row has text.
        for (int c = 0; c < 3; ++c) {
            const RECT cell = {a.rcColumn[c].left + 1, rc.top, a.rcColumn[c].right - 2, rc.bottom};
            EXPECT_GT(Ink(px, width, cell), 8) << "row " << i << " column " << c;
        }
        // The line under the row and the line between the first two columns.
        EXPECT_EQ(0xE6EAF0u, Rgb(px, width, a.rcColumn[0].left + 30, rc.bottom)) << "row " << i;
        EXPECT_EQ(0xDDE3ECu, Rgb(px, width, a.rcColumn[0].right, rc.top + 3)) << "row " << i;
    }
    // The header: its own colour, bold text and the columns' left borders
    // in line with the rows' column lines.
    const RECT header = list->GetHeader()->GetPos();
    EXPECT_EQ(30, header.bottom - header.top);
    EXPECT_EQ(0xE9EFF7u, Rgb(px, width, a.rcColumn[0].left + 3, header.top + 3));
    for (int c = 1; c < 3; ++c) EXPECT_EQ(0xC8D2E0u, Rgb(px, width, a.rcColumn[c].left, header.top + 10)) << c;
    EXPECT_GT(Ink(px, width, RECT{a.rcColumn[0].left, header.top, a.rcColumn[0].right, header.bottom}), 20);
    // The bars' thumbs.
    const RECT bar = hbar->GetPos();
    int thumb = 0;
    for (int x = bar.left; x < bar.right; ++x) thumb += Rgb(px, width, x, (bar.top + bar.bottom) / 2) == 0xB8C2CC;
    EXPECT_GT(thumb, 100);

    const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS");
    if (hold) vexatest::PumpFor(DWORD(std::atoi(hold)));
}
