// The list control: its children and container face, the column rectangles
// it takes from the header, the selection through insertions, removals,
// keys and the wheel (real messages in a real window), scrolling into view
// and the scroll reset on a resize.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListLabelElement.h"

using namespace VexaUI;
using namespace listtest;

namespace {

// count header items of the given width.
std::wstring HeaderItems(int count, int width)
{
    // The items get no name, so the tests reach them by position. Widths add up plainly:
    // HeaderItems(2, 50) makes two columns that are 100 wide together.
    std::wstring xml;
    for (int i = 0; i < count; ++i) xml += L"<ListHeaderItem width='" + std::to_wstring(width) + L"'/>";
    return xml;
}

// Names and texts carry the index, so item 2 is "i2" with the text "item 2" and can still be told
// apart after a move. attrs is pasted unchanged into the tag and must be complete name='value'
// pairs in single quotes.
std::wstring LabelItems(int count, const std::wstring& attrs = L"")
{
    std::wstring xml;
    for (int i = 0; i < count; ++i)
        xml += L"<ListLabelElement name='i" + std::to_wstring(i) + L"' text='item " + std::to_wstring(i) + L"' " +
               attrs + L"/>";
    return xml;
}

}  // namespace

TEST(List, NewListHoldsHeaderThenBodyAndAnswersItsWords)
{
    CListUI list;
    // The qualified call counts the list's direct children, header and body. The list's own
    // GetCount counts the items in the body, which is why one answers 2 and the other 0 for the
    // same new list.
    ASSERT_EQ(2, list.CContainerUI::GetCount());
    EXPECT_EQ(static_cast<CControlUI*>(list.GetHeader()), list.CContainerUI::GetItemAt(0));
    EXPECT_EQ(static_cast<CControlUI*>(list.GetList()), list.CContainerUI::GetItemAt(1));
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.GetListAppearance()->nColumns);
    EXPECT_EQ(-1, list.GetCurSel());
    EXPECT_EQ(-1, list.GetExpandedItem());
    EXPECT_STREQ(L"List", list.GetTypeName());
    // QueryByName hands out an untyped pointer, so the address itself is compared.
    EXPECT_EQ(static_cast<void*>(&list), list.QueryByName(L"List"));
    // One face for both words, usable as either interface.
    void* face = list.QueryByName(L"IList");
    EXPECT_EQ(face, list.QueryByName(L"IListOwner"));
    // A cast back from void* adjusts no address. The pointer handed out must therefore already be
    // that of the IListOwnerUI base, which with several base classes need not be the address of
    // the list object.
    EXPECT_EQ(static_cast<IListOwnerUI*>(&list), static_cast<IListOwnerUI*>(face));
    EXPECT_NE(nullptr, list.QueryByName(L"VerticalLayout"));
    EXPECT_NE(nullptr, list.QueryByName(L"IContainer"));
    EXPECT_EQ(ControlFlagTabStop, list.GetInputFlags());
    const TListInfo& a = *list.GetListAppearance();
    EXPECT_EQ(UINT(DT_VCENTER | DT_SINGLELINE), a.uTextStyle);
    EXPECT_EQ(-1, a.nFont);
    EXPECT_EQ(0xFFC1E3FFu, a.dwSelectedBkColor);
    EXPECT_EQ(0xFFE9F5FFu, a.dwHotBkColor);
    EXPECT_EQ(0xFFCCCCCCu, a.dwDisabledTextColor);
    EXPECT_EQ(0xFF3C3C3Cu, a.dwHLineColor);
}

TEST(List, ChildrenGoToBodyHeaderOrList)
{
    CLooseList l(L"<Window><List name='list'>" + HeaderItems(2, 50) + LabelItems(3) + L"</List></Window>");
    ASSERT_NE(nullptr, l.list);
    CListUI& list = *l.list;
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(2, list.GetHeader()->GetCount());
    EXPECT_EQ(2, l.Info().nColumns);
    for (int i = 0; i < 3; ++i) {
        IListItemUI* item = AsListItem(list.GetItemAt(i));
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(i, item->GetIndex());
        // Owner and parent differ: the owner is the list, while the parent checked next is the
        // body. Code that climbs from an item by GetParent meets the body first.
        EXPECT_EQ(static_cast<IListOwnerUI*>(&list), item->GetOwner());
        EXPECT_EQ(static_cast<CControlUI*>(list.GetList()), list.GetItemAt(i)->GetParent());
    }
    // The number depends on what is asked about: a header item answers its column in the header,
    // the header its place among the list's direct children, and an item its place in the body.
    // Equal numbers can therefore name different controls.
    EXPECT_EQ(1, list.GetItemIndex(l.HeaderItem(1)));
    EXPECT_EQ(0, list.GetItemIndex(list.GetHeader()));
    EXPECT_EQ(2, list.GetItemIndex(list.GetItemAt(2)));

    // A header item added through the list lands in the header.
    EXPECT_TRUE(list.Add(new CListHeaderItemUI));
    EXPECT_EQ(3, list.GetHeader()->GetCount());
    // No layout ran since the Add, so the column count follows the header at once.
    EXPECT_EQ(3, l.Info().nColumns);
    EXPECT_TRUE(list.Remove(l.HeaderItem(2)));
    EXPECT_EQ(2, list.GetHeader()->GetCount());

    // Moving items renumbers them.
    CControlUI* first = list.GetItemAt(0);
    // The order i0, i1, i2 becomes i1, i2, i0. Every index has to be written again, because each
    // item stores its own.
    EXPECT_TRUE(list.SetItemIndex(first, 2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, AsListItem(list.GetItemAt(i))->GetIndex());
    EXPECT_EQ(first, list.GetItemAt(2));
    // Two items starting at index 1, here i2 and i0, go to the front: i1, i2, i0 becomes i2, i0,
    // i1, which leaves the first item at index 1.
    EXPECT_TRUE(list.MoveItems(list.GetItemAt(1), 2, 0));
    EXPECT_EQ(first, list.GetItemAt(1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, AsListItem(list.GetItemAt(i))->GetIndex());
    // Two items placed at index 2 would need the indices 2 and 3, and there are only three items.
    EXPECT_FALSE(list.MoveItems(list.GetItemAt(0), 2, 2)) << "past the end";

    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(2, list.GetHeader()->GetCount()) << "RemoveAll empties the body only";
}

TEST(List, EmptyHeaderIsReplacedAndTheCurrentHeaderCannotBeRemoved)
{
    CLooseList l(L"<Window><List name='list'>" + LabelItems(1) + L"</List></Window>");
    CListUI& list = *l.list;
    CListHeaderUI* builtIn = list.GetHeader();

    // The list's own empty header gives way to a header with columns.
    auto* header = new CListHeaderUI;
    // The columns go in before the header is added, so the list meets a header that already has
    // items and must take over both of them.
    header->Add(new CListHeaderItemUI);
    header->Add(new CListHeaderItemUI);
    EXPECT_TRUE(list.Add(header));
    EXPECT_EQ(header, list.GetHeader());
    EXPECT_EQ(static_cast<CControlUI*>(header), list.CContainerUI::GetItemAt(0));
    EXPECT_EQ(2, list.CContainerUI::GetCount()) << "the old header is gone";
    // The count comes from the adopted header at once, again without a layout.
    EXPECT_EQ(2, l.Info().nColumns);
    (void)builtIn;

    // A second header while the current one has columns is a plain child.
    auto* second = new CListHeaderUI;
    EXPECT_TRUE(list.Add(second));
    EXPECT_EQ(header, list.GetHeader());
    // Although it was added last, the plain header lands in front, so the children are now second,
    // header, body. Position 0 alone does not tell which header the list uses; GetHeader does.
    EXPECT_EQ(static_cast<CControlUI*>(second), list.CContainerUI::GetItemAt(0));
    EXPECT_TRUE(list.Remove(second)) << "a header the list does not use may go";

    // The current header stays: removing it would leave the list using a
    // deleted header.
    EXPECT_FALSE(list.Remove(header));
    // The second argument makes no difference to the refusal.
    EXPECT_FALSE(list.Remove(header, true));
    EXPECT_EQ(header, list.GetHeader());
    EXPECT_EQ(0, list.GetItemIndex(header));
    // The layout works through the header that was to be removed, so it would touch a deleted
    // control if either call had let it go.
    l.Arrange();
    EXPECT_EQ(2, l.Info().nColumns);
}

// A control the list holds already (a header, a header item, an item or its
// body) added again would be held twice and deleted twice: it is refused,
// by Add and by AddAt, and the list is deleted once (freed memory poisoned).
TEST(List, WhatTheListHoldsAlreadyIsRefused)
{
    struct TRow {
        const char* name;
        bool columns;  // the layout has header items
        // Returns the control to add again. It runs on a freshly built list and may change it
        // first, as the row with the second header does.
        std::function<CControlUI*(CListUI&)> pick;
    };
    const TRow rows[] = {
        {"its empty header", false, [](CListUI& list) -> CControlUI* { return list.GetHeader(); }},
        {"its header with columns", true, [](CListUI& list) -> CControlUI* { return list.GetHeader(); }},
        {"a second header it keeps as a plain child", true,
         [](CListUI& list) -> CControlUI* {
             auto* second = new CListHeaderUI;
             EXPECT_TRUE(list.Add(second));
             return second;
         }},
        {"a header item", true, [](CListUI& list) { return list.GetHeader()->GetItemAt(1); }},
        {"an item", true, [](CListUI& list) { return list.GetItemAt(1); }},
        {"its body", true, [](CListUI& list) -> CControlUI* { return list.GetList(); }},
    };
    for (const TRow& row : rows) {
        // Both ways in are tried with a new list each time, since a wrongly accepted control would
        // spoil the list for the next attempt.
        for (const bool at : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (at ? " (AddAt)" : " (Add)"));
            // Created before the list and still alive after the inner block, so the deletion of
            // the list falls within its lifetime. In the other order the frees at the end would go
            // unwatched.
            poisontest::TFreedMemoryPoison poison;
            {
                CLooseList l(L"<Window><List name='list'>" + (row.columns ? HeaderItems(2, 50) : std::wstring()) +
                             LabelItems(3) + L"</List></Window>");
                ASSERT_NE(nullptr, l.list);
                CListUI& list = *l.list;
                CControlUI* again = row.pick(list);
                CListHeaderUI* header = list.GetHeader();
                // Counted after pick, which may itself have added a child: with the second header
                // there are 3 direct children, otherwise 2. A count taken earlier would blame the
                // refused call for that header.
                const int own = list.CContainerUI::GetCount();
                const int columns = header->GetCount();
                ASSERT_NE(nullptr, again);
                // The empty header is the delicate row. A list whose header is empty lets an added
                // header take its place, and here the old and the new one would be the same
                // control.
                EXPECT_FALSE(at ? list.AddAt(again, 0) : list.Add(again));
                EXPECT_EQ(own, list.CContainerUI::GetCount());
                EXPECT_EQ(header, list.GetHeader());
                EXPECT_EQ(columns, header->GetCount());
                EXPECT_EQ(3, list.GetCount());
                // An item accepted at index 0 would push the others up by one, so unchanged
                // indices show that the refusal came before any renumbering.
                for (int i = 0; i < 3; ++i) EXPECT_EQ(i, AsListItem(list.GetItemAt(i))->GetIndex());
                l.Arrange();
            }
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned()) << "the list was deleted";
        }
    }
}

// The examples of the column rectangles, one list per row, each at
// (10, 20, 210, 220) unless the row says otherwise.
TEST(List, ColumnRectangles)
{
    // One layout with the rectangle it is arranged in. The check receives the list after two
    // layout passes and may scroll or arrange it further, because no other row shares it.
    struct TRow {
        const char* name;
        std::wstring layout;
        RECT rc;
        std::function<void(CLooseList&)> check;
    };
    const RECT standard = {10, 20, 210, 220};
    const TRow rows[] = {
        {"70 header items give 64 columns", L"<Window><List>" + HeaderItems(70, 20) + L"</List></Window>",
         RECT{10, 20, 410, 220},
         [](CLooseList& l) {
             // The appearance holds at most 64 columns while the header keeps all 70 items, so
             // code that walks the columns must be bounded by nColumns and not by the header's
             // count.
             EXPECT_EQ(64, l.Info().nColumns);
             EXPECT_EQ(70, l.list->GetHeader()->GetCount());
             for (int i = 0; i < 64; ++i)
                 EXPECT_EQ(RectText(l.HeaderItem(i)->GetPos()), RectText(l.Info().rcColumn[i])) << i;
             // The 64th column starts at 10 + 63 * 20 = 1270, far to the right of the list's edge
             // at 410: column rectangles are not cut off at the list.
             EXPECT_EQ(10 + 63 * 20, l.Info().rcColumn[63].left);
         }},
        {"a hidden header gives zero-height rectangles at the items' widths",
         L"<Window><List header='hidden' inset='5,5,5,5'><ListHeaderItem width='30'/><ListHeaderItem width='40'/>"
         L"<ListHeaderItem width='50'/>" +
             LabelItems(2) + L"</List></Window>",
         standard,
         [](CLooseList& l) {
             EXPECT_FALSE(l.list->GetHeader()->IsVisible());
             EXPECT_EQ(3, l.Info().nColumns);
             // The left edge is 10 plus the inset of 5, and each column starts where the one
             // before ends: 15 + 30 = 45, 45 + 40 = 85, 85 + 50 = 135. Top and bottom are plain
             // zeros, not the list's top.
             EXPECT_EQ(L"15,0,45,0", RectText(l.Info().rcColumn[0]));
             EXPECT_EQ(L"45,0,85,0", RectText(l.Info().rcColumn[1]));
             EXPECT_EQ(L"85,0,135,0", RectText(l.Info().rcColumn[2]));
             EXPECT_FALSE(l.HeaderItem(0)->IsVisible());
             // The items span the columns.
             EXPECT_EQ(120, l.Item(0)->GetWidth());
             // Shown again, the header takes its place on top.
             l.list->GetHeader()->SetVisible(true);
             // The rectangles get their height back from a layout pass, so one has to run before
             // they are read.
             l.Arrange();
             ASSERT_TRUE(l.list->GetHeader()->IsVisible());
             // The list's top of 20 plus the inset of 5.
             EXPECT_EQ(25, l.Info().rcColumn[0].top);
             EXPECT_LT(25, l.Info().rcColumn[0].bottom);
             EXPECT_EQ(15, l.Info().rcColumn[0].left);
         }},
        {"scrolling right by 30 shifts every column 30 left, horizontally only",
         L"<Window><List hscrollbar='true' vscrollbar='true' itemheight='20'><ListHeaderItem width='150'/>"
         L"<ListHeaderItem width='150'/>" +
             LabelItems(20) + L"</List></Window>",
         standard,
         [](CLooseList& l) {
             CScrollBarUI* hbar = l.list->GetHorizontalScrollBar();
             CScrollBarUI* vbar = l.list->GetVerticalScrollBar();
             // Two columns of 150 need 300 of the 200 pixels across, and twenty items of 20 need
             // 400 of the 200 down, so both bars have something to scroll.
             ASSERT_TRUE(hbar && hbar->IsVisible());
             ASSERT_TRUE(vbar && vbar->IsVisible());
             // Copies, because the appearance is live data and the scrolling below changes it.
             const RECT before[2] = {l.Info().rcColumn[0], l.Info().rcColumn[1]};
             const RECT header0 = l.HeaderItem(0)->GetPos();
             const RECT item0 = l.Item(0)->GetPos();
             // No layout follows before the checks: setting the position must itself shift
             // columns, header items and rows, or the cells would be drawn away from their headers
             // until the next pass.
             l.list->SetScrollPos(SIZE{30, 15});
             EXPECT_EQ(30, l.list->GetScrollPos().cx);
             EXPECT_EQ(15, l.list->GetScrollPos().cy);
             for (int i = 0; i < 2; ++i) {
                 RECT expected = before[i];
                 ::OffsetRect(&expected, -30, 0);
                 EXPECT_EQ(RectText(expected), RectText(l.Info().rcColumn[i])) << i;
             }
             RECT moved = header0;
             ::OffsetRect(&moved, -30, 0);
             EXPECT_EQ(RectText(moved), RectText(l.HeaderItem(0)->GetPos()));
             // Rows move on both axes, the header above them only sideways.
             RECT itemMoved = item0;
             ::OffsetRect(&itemMoved, -30, -15);
             EXPECT_EQ(RectText(itemMoved), RectText(l.Item(0)->GetPos()));
             // Laid out again at the same size, the shift stays.
             l.Arrange();
             EXPECT_EQ(before[0].left - 30, l.Info().rcColumn[0].left);
             EXPECT_EQ(before[0].left - 30, l.Item(0)->GetPos().left);
             // Another width brings the horizontal position back to 0, only it.
             l.Arrange(RECT{10, 20, 230, 220});
             // The width went from 200 to 220 at the same height. The vertical position survives
             // here; a changed height is what resets it, as the resize test at the end shows.
             EXPECT_EQ(0, l.list->GetScrollPos().cx);
             EXPECT_EQ(15, l.list->GetScrollPos().cy);
             EXPECT_EQ(before[0].left, l.Info().rcColumn[0].left);
         }},
        {"header items 100 + 150 in a 200-wide list: items 250 wide and a horizontal bar",
         L"<Window><List hscrollbar='true' itemheight='20'><ListHeaderItem width='100'/>"
         L"<ListHeaderItem width='150'/>" +
             LabelItems(3) + L"</List></Window>",
         standard,
         [](CLooseList& l) {
             // The width is the sum of the columns, 100 + 150, and not the 200 pixels the body
             // has.
             for (int i = 0; i < 3; ++i) EXPECT_EQ(250, l.Item(i)->GetWidth()) << i;
             CScrollBarUI* hbar = l.list->GetHorizontalScrollBar();
             ASSERT_NE(nullptr, hbar);
             EXPECT_TRUE(hbar->IsVisible());
             // The range is the part that does not fit: 250 - 200 = 50.
             EXPECT_EQ(50, hbar->GetScrollRange());
             EXPECT_EQ(10, l.Item(0)->GetPos().left);
         }},
        {"line size 1 and child padding 2: items 3 pixels apart",
         L"<Window><List itemhlinesize='1' childpadding='2' itemheight='20'>" + LabelItems(4) + L"</List></Window>",
         standard,
         [](CLooseList& l) {
             EXPECT_EQ(2, l.list->GetChildPadding());
             // The padding set on the list has to reach the body, because the body is the
             // container that holds the items.
             EXPECT_EQ(2, l.list->GetList()->GetChildPadding());
             // The gap is the padding of 2 plus the line of 1. The loop starts at 1 because each
             // item is measured against the one before it.
             for (int i = 1; i < 4; ++i) EXPECT_EQ(3, l.Item(i)->GetPos().top - l.Item(i - 1)->GetPos().bottom) << i;
         }},
        {"a list without header items has no columns; items take the body's width",
         L"<Window><List header='hidden' inset='4,0,6,0' itemheight='20'>" + LabelItems(2) + L"</List></Window>",
         standard,
         [](CLooseList& l) {
             EXPECT_EQ(0, l.Info().nColumns);
             // Left is 10 + 4 and right is 210 - 6. The top stays at 20 because the hidden header
             // takes no room, and the item height of 20 gives 40.
             EXPECT_EQ(L"14,20,204,40", RectText(l.Item(0)->GetPos()));
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        CLooseList l(row.layout, row.rc);
        ASSERT_NE(nullptr, l.list);
        // A second pass, as the window's layout does once the bars are known.
        l.Arrange();
        row.check(l);
    }
}

TEST(List, HeaderMeasuresTallestColumnAndSumOfWidths)
{
    controlstest::CHost host;
    // Taken from the manager's real font, since the text height differs between machines; a fixed
    // number would hold on some of them only.
    const int fontLine = host.manager->GetDefaultFontRecord()->tm.tmHeight + 8;
    struct TRow {
        const char* name;
        const wchar_t* items;
        int width;
        // Expected height, and also a switch: 12 makes the loop below write a fixed height into
        // the layout.
        int height;
    } rows[] = {
        {"tall columns",
         L"<ListHeaderItem width='10' height='30'/><ListHeaderItem width='20' height='40'/>"
         L"<ListHeaderItem width='30' height='20'/>",
         60, 40 > fontLine ? 40 : fontLine},
        {"low columns take the font line",
         L"<ListHeaderItem width='10' height='5'/><ListHeaderItem width='7' height='6'/>", 17, fontLine},
        {"hidden columns count in the width",
         L"<ListHeaderItem width='10'/><ListHeaderItem width='25' visible='false'/>", 35, fontLine},
        {"a fixed header height wins", L"<ListHeaderItem width='10' height='60'/>", 10, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::wstring layout = L"<Window><ListHeader";
        if (row.height == 12) layout += L" height='12'";
        layout += std::wstring(L">") + row.items + L"</ListHeader></Window>";
        ControlPtr header = Build(*host.manager, layout);
        ASSERT_NE(nullptr, header);
        // Bound before measuring, because the font line comes from the manager's default font. The
        // host is declared first and so outlives the header.
        host.manager->BindControlTree(header.get(), nullptr);
        // The 500 on offer is far more than any row needs, so a header that simply took the
        // available space would fail.
        const SIZE size = header->MeasureSize(SIZE{500, 500});
        EXPECT_EQ(row.width, size.cx);
        EXPECT_EQ(row.height, size.cy);
    }
    // Without a fixed height a header item is the font line high.
    CListHeaderItemUI item;
    host.manager->BindControlTree(&item, nullptr);
    item.SetFixedWidth(33);
    EXPECT_EQ(33, item.MeasureSize(SIZE{500, 500}).cx);
    EXPECT_EQ(fontLine, item.MeasureSize(SIZE{500, 500}).cy);
}

namespace {

// Five label items i0..i4 of height 60 in a list that fills the window
// (content 300 high in 200: the vertical bar shows).
const wchar_t* const kFiveItems = L"<Window><List name='list' vscrollbar='true' itemheight='60'>"
                                  L"<ListLabelElement name='i0' text='zero'/><ListLabelElement name='i1' text='one'/>"
                                  L"<ListLabelElement name='i2' text='two'/><ListLabelElement name='i3' text='three'/>"
                                  L"<ListLabelElement name='i4' text='four'/></List></Window>";

std::wstring SelectedName(CListUI& list)
{
    // Without a selection the index is -1. GetItemAt must answer null for it, and that null
    // becomes "none" in the table below.
    CControlUI* item = list.GetItemAt(list.GetCurSel());
    return item ? std::wstring(item->GetName().GetData()) : L"none";
}

}  // namespace

// The selection through insertions, removals, keys and the wheel. Keys and
// the wheel arrive as real window messages.
TEST(List, SelectionTable)
{
    struct TCase {
        const char* name;
        // Indices into i0 to i4 as built, before the action runs. Keys and the wheel pass over
        // disabled and hidden items alike; if a step towards the end finds nothing selectable, the
        // selection is cleared.
        std::vector<int> disabled;
        std::vector<int> hidden;
        bool scrollSelect;
        // A negative value leaves the fresh list without a selection.
        int initial;
        std::function<void(CListWindow&, CListUI&)> action;
        int selection;
        std::wstring selectedName;
        // What the action sends, in order. A selection note reads sender, word, new index, old
        // index, so "list:itemselect:3:1" is a change from 1 to 3.
        Lines notes;
    };
    // The key code is captured by value, since the returned function runs long after this call has
    // ended. The focus is set first because keys go to the focused control.
    auto key = [](WPARAM vk) {
        return [vk](CListWindow& w, CListUI& list) {
            list.SetFocus();
            w.Key(vk);
        };
    };
    auto wheel = [](bool down) { return [down](CListWindow& w, CListUI&) { w.Wheel(100, 30, down); }; };
    // Removing the selected i2 leaves i0, i1, i3, i4, so index 2 now names i3. The note is "2:-1",
    // with -1 as the old index because the item selected before is gone. Where the selection is
    // cleared, or stays with its item while the index shifts, no "itemselect" is expected.
    const TCase cases[] = {
        {"the current index again: true, nothing sent",
         {},
         {},
         false,
         2,
         [](CListWindow&, CListUI& list) { EXPECT_TRUE(list.SelectItem(2, false, true)); },
         2,
         L"i2",
         {}},
        {"removing the selected item selects the one that followed it",
         {},
         {},
         false,
         2,
         [](CListWindow& w, CListUI& list) { EXPECT_TRUE(list.Remove(w.Find(L"i2"))); },
         2,
         L"i3",
         {L"list:itemselect:2:-1"}},
        {"removing the selected last item selects the new last",
         {},
         {},
         false,
         4,
         [](CListWindow&, CListUI& list) { EXPECT_TRUE(list.RemoveAt(4)); },
         3,
         L"i3",
         {L"list:itemselect:3:-1"}},
        {"removing the selected item with only disabled followers selects the one before",
         {3, 4},
         {},
         false,
         2,
         [](CListWindow&, CListUI& list) { EXPECT_TRUE(list.RemoveAt(2)); },
         1,
         L"i1",
         {L"list:itemselect:1:-1"}},
        {"removing an item before the selection keeps it, one lower",
         {},
         {},
         false,
         2,
         [](CListWindow&, CListUI& list) { EXPECT_TRUE(list.RemoveAt(0)); },
         1,
         L"i2",
         {}},
        {"inserting before the selection keeps it, one higher",
         {},
         {},
         false,
         2,
         [](CListWindow&, CListUI& list) {
             // The list takes over the new item. Put at index 1, it makes the order i0, new, i1,
             // i2, so the selected i2 goes from 2 to 3 without having been selected anew.
             auto* item = new CListLabelElementUI;
             item->SetText(L"new");
             EXPECT_TRUE(list.AddAt(item, 1));
             EXPECT_EQ(1, item->GetIndex());
             // The item pushed along must know its new place too, not only the inserted one.
             EXPECT_EQ(3, AsListItem(list.GetItemAt(3))->GetIndex());
         },
         3,
         L"i2",
         {}},
        {"Home skips a disabled first item", {0}, {}, false, -1, key(VK_HOME), 1, L"i1", {L"list:itemselect:1:-1"}},
        {"End onto a disabled last item clears the selection", {4}, {}, false, 1, key(VK_END), -1, L"none", {}},
        {"Down onto a trailing disabled item clears the selection", {4}, {}, false, 3, key(VK_DOWN), -1, L"none", {}},
        {"Down skips a hidden item", {}, {2}, false, 1, key(VK_DOWN), 3, L"i3", {L"list:itemselect:3:1"}},
        {"Up skips a disabled item", {1}, {}, false, 2, key(VK_UP), 0, L"i0", {L"list:itemselect:0:2"}},
        {"Up at the top keeps the first item", {}, {}, false, 0, key(VK_UP), 0, L"i0", {}},
        {"Left is consumed and does nothing", {}, {}, false, 2, key(VK_LEFT), 2, L"i2", {}},
        {"Return activates the selected item", {}, {}, false, 2, key(VK_RETURN), 2, L"i2", {L"i2:itemactivate"}},
        {"a wheel step down with scrollselect selects the next item",
         {},
         {},
         true,
         1,
         wheel(true),
         2,
         L"i2",
         {L"list:itemselect:2:1"}},
        {"a wheel step up with scrollselect selects the previous selectable item",
         {1},
         {},
         true,
         2,
         wheel(false),
         0,
         L"i0",
         {L"list:itemselect:0:2"}},
        {"a wheel step down with scrollselect past a disabled last item clears",
         {4},
         {},
         true,
         3,
         wheel(true),
         -1,
         L"none",
         {}},
        {"a wheel step without scrollselect scrolls instead",
         {},
         {},
         false,
         1,
         [](CListWindow& w, CListUI& list) {
             w.Wheel(100, 30, true);
             // Only the direction is checked, not the distance of a step. The content is 300 high
             // in 200, so there is room to scroll.
             EXPECT_LT(0, list.GetScrollPos().cy);
         },
         1,
         L"i1",
         {}},
    };
    // One window (a window costs seconds under Wine); a fresh list per case.
    CListWindow w(kFiveItems);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rebuild replaces the list, so removed items and disabled flags of the last case are
        // gone. The pointer has to be fetched again each round, as the old one no longer names a
        // living list.
        w.Rebuild(kFiveItems);
        CListUI* list = w.List();
        ASSERT_NE(nullptr, list);
        list->SetScrollSelect(c.scrollSelect);
        // Disabled and hidden items are set before the first selection, so the action starts from
        // a selection made with those states in force.
        for (int i : c.disabled) list->GetItemAt(i)->SetEnabled(false);
        for (int i : c.hidden) list->GetItemAt(i)->SetVisible(false);
        if (c.initial >= 0) {
            ASSERT_TRUE(list->SelectItem(c.initial, false, false));
        }
        w.Relayout();
        // Emptied after the preparation and before the action, so that nothing sent while
        // selecting and laying out counts as a result.
        w.Take();
        w.log->events.clear();
        c.action(w, *list);
        EXPECT_EQ(c.selection, list->GetCurSel());
        EXPECT_EQ(c.selectedName, SelectedName(*list));
        EXPECT_EQ(c.notes, w.Take());
        // Exactly the selected item believes it is selected.
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_EQ(i == list->GetCurSel(), AsListItem(list->GetItemAt(i))->IsSelected()) << i;
        // The list keeps every key; nothing reaches its parent.
        EXPECT_TRUE(w.log->events.empty());
    }
}

TEST(List, SelectingByKeyFocusesAndScrollsTheItemIntoView)
{
    CListWindow w(kFiveItems);
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    // Only the first key needs this. The End key hands the focus to i4, and the later keys start
    // from the selected item.
    list->SetFocus();
    w.Key(VK_END);
    EXPECT_EQ(4, list->GetCurSel());
    EXPECT_EQ(w.Find(L"i4"), w.Manager().GetFocus()) << "the selected item takes the focus";
    // The item's keys reach the list through the item.
    w.Key(VK_UP);
    EXPECT_EQ(3, list->GetCurSel());
    w.Key(VK_END);
    // Positions are compared only after a layout, which applies the scrolling that the key asked
    // for.
    w.Relayout();
    const RECT body = list->GetList()->GetPos();
    const RECT item = w.Find(L"i4")->GetPos();
    // Both edges are checked, so an item of 60 in the 200 high body must be wholly in view and not
    // just touch it.
    EXPECT_LE(item.bottom, body.bottom);
    EXPECT_GE(item.top, body.top);
    EXPECT_LT(0, list->GetScrollPos().cy);
    // The bottom of the last item is the bottom of the content, so bringing it into view means
    // scrolling the whole range.
    EXPECT_EQ(list->GetScrollRange().cy, list->GetScrollPos().cy) << "at the end";
    w.Key(VK_HOME);
    w.Relayout();
    EXPECT_EQ(0, list->GetScrollPos().cy);

    // An index that names no item scrolls nothing.
    list->SetScrollPos(SIZE{0, 40});
    list->EnsureVisible(99);
    list->EnsureVisible(-1);
    EXPECT_EQ(40, list->GetScrollPos().cy);
    list->EnsureVisible(0);
    // Item 0 is selected since the Home key and covers 0 to 60 of the content. At position 40 its
    // upper part was out of view, so the list goes back to 0.
    EXPECT_EQ(0, list->GetScrollPos().cy);
    // Without a selection nothing scrolls either.
    list->SelectItem(-1);
    list->SetScrollPos(SIZE{0, 40});
    // The same call from the same position as above; only the missing selection differs.
    list->EnsureVisible(0);
    EXPECT_EQ(40, list->GetScrollPos().cy);
}

TEST(List, ResizeScrollsBackToTopMoveKeepsThePosition)
{
    CLooseList l(L"<Window><List vscrollbar='true' itemheight='60'><ListHeaderItem width='50'/>"
                 L"<ListHeaderItem width='50'/>" +
                 LabelItems(6) + L"</List></Window>");
    l.Arrange();
    // Six items of 60 are 360 high in 200, so a position of 50 is within the range and is not cut
    // down.
    l.list->SetScrollPos(SIZE{0, 50});
    ASSERT_EQ(50, l.list->GetScrollPos().cy);
    l.Arrange(RECT{30, 40, 230, 240});
    EXPECT_EQ(50, l.list->GetScrollPos().cy) << "same size elsewhere";
    // Move takes distances, not a position: the list goes from a top of 40 to 50 at the same size.
    l.list->Move(0, 10);
    EXPECT_EQ(50, l.list->GetScrollPos().cy);
    // A move carries the columns along, where the cells are drawn.
    l.list->Move(25, 0);
    // 30 + 25. Move itself shifts the column rectangles; no layout runs in between.
    EXPECT_EQ(55, l.Info().rcColumn[0].left);
    EXPECT_EQ(RectText(l.HeaderItem(1)->GetPos()), RectText(l.Info().rcColumn[1]));
    EXPECT_EQ(l.Item(0)->GetPos().left, l.Info().rcColumn[0].left);
    l.list->GetHeader()->SetVisible(false);
    l.Arrange();
    l.list->Move(-5, 0);
    // 55 - 5: the Arrange without a rectangle kept the list where the last move had put it.
    EXPECT_EQ(50, l.Info().rcColumn[0].left) << "also with the header hidden";
    l.list->GetHeader()->SetVisible(true);
    l.Arrange(RECT{30, 50, 230, 250});
    // The top goes up from 50 to 40 while the bottom stays at 250, so the height grows from 200 to
    // 210 at an unchanged width.
    l.Arrange(RECT{30, 40, 230, 250});
    EXPECT_EQ(0, l.list->GetScrollPos().cy) << "another height";
}

TEST(List, ShowHtmlAndAttributesOfTheAppearance)
{
    // Nearly every attribute has a value of its own, so two that were stored in each other's field
    // would show up below.
    CLooseList l(
        L"<Window><List itemfont='2' itemheight='22' itemalign='center' itemvalign='bottom' "
        L"itemendellipsis='true' itemtextpadding='1,2,3,4' itemtextcolor='#FF112233' itembkcolor='FF445566' "
        L"itemaltbk='true' itemselectedtextcolor='#FF010101' itemselectedbkcolor='#FF020202' "
        L"itemhottextcolor='#FF030303' itemhotbkcolor='#FF040404' itemdisabledtextcolor='#FF050505' "
        L"itemdisabledbkcolor='#FF060606' itemvlinesize='2' itemvlinecolor='#FF070707' itemhlinesize='3' "
        L"itemhlinecolor='#FF080808' multiexpanding='true' scrollselect='true' headerbkimage='color=\"FF00FF00\"'/>"
        L"</Window>");
    ASSERT_NE(nullptr, l.list);
    // A reference to live data: the attributes changed further down are read through it without
    // asking the list again.
    const TListInfo& a = l.Info();
    EXPECT_EQ(2, a.nFont);
    EXPECT_EQ(22, a.nItemHeight);
    // DT_BOTTOM has replaced the DT_VCENTER a new list starts with, while DT_SINGLELINE stays.
    EXPECT_EQ(UINT(DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS), a.uTextStyle);
    EXPECT_EQ(L"1,2,3,4", RectText(a.rcTextPadding));
    EXPECT_EQ(0xFF112233u, a.dwTextColor);
    // This colour was written without the leading '#' and is read the same way as the others.
    EXPECT_EQ(0xFF445566u, a.dwBkColor);
    EXPECT_TRUE(a.bAlternateBk);
    EXPECT_EQ(0xFF010101u, a.dwSelectedTextColor);
    EXPECT_EQ(0xFF020202u, a.dwSelectedBkColor);
    EXPECT_EQ(0xFF030303u, a.dwHotTextColor);
    EXPECT_EQ(0xFF040404u, a.dwHotBkColor);
    EXPECT_EQ(0xFF050505u, a.dwDisabledTextColor);
    EXPECT_EQ(0xFF060606u, a.dwDisabledBkColor);
    EXPECT_EQ(2, a.iVLineSize);
    EXPECT_EQ(0xFF070707u, a.dwVLineColor);
    EXPECT_EQ(3, a.iHLineSize);
    EXPECT_EQ(0xFF080808u, a.dwHLineColor);
    EXPECT_TRUE(a.bMultiExpandable);
    EXPECT_TRUE(l.list->IsScrollSelect());
    // The image set on the list is passed on to its header. The double quotes of the layout come
    // back as single ones, so a comparison has to use those.
    EXPECT_STREQ(L"color='FF00FF00'", l.list->GetHeader()->GetBkImage());

    // "itemmultiline" turns single lines into word-wrapped ones and back
    // (the word-break bit stays).
    l.list->SetAttribute(L"itemmultiline", L"true");
    EXPECT_EQ(UINT(DT_WORDBREAK), a.uTextStyle & (DT_SINGLELINE | DT_WORDBREAK));
    l.list->SetAttribute(L"itemmultiline", L"false");
    EXPECT_EQ(UINT(DT_SINGLELINE | DT_WORDBREAK), a.uTextStyle & (DT_SINGLELINE | DT_WORDBREAK));
    l.list->SetAttribute(L"itemalign", L"left");
    // DT_LEFT is 0 and cannot be tested as a bit; left alignment shows only in the absence of the
    // other two.
    EXPECT_EQ(0u, a.uTextStyle & (DT_CENTER | DT_RIGHT));

    // Setting the tagged-text flag to what it is asks for no layout.
    l.Arrange();
    // With a layout still pending, the check after the next call could not tell who had asked for
    // it.
    ASSERT_FALSE(l.list->IsLayoutNeeded());
    l.list->SetItemShowHtml(false);
    EXPECT_FALSE(l.list->IsLayoutNeeded());
    l.list->SetItemShowHtml(true);
    EXPECT_TRUE(a.bShowHtml);
    EXPECT_TRUE(l.list->IsLayoutNeeded());

    // "header": false and hidden hide it, anything else shows it.
    for (const wchar_t* value : {L"false", L"hidden"}) {
        // Shown again in each round, since a header still hidden from the first value would let
        // the second one pass without doing anything.
        l.list->SetAttribute(L"header", L"true");
        EXPECT_TRUE(l.list->GetHeader()->IsVisible());
        l.list->SetAttribute(L"header", value);
        EXPECT_FALSE(l.list->GetHeader()->IsVisible()) << value;
    }
}
