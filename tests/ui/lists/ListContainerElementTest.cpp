// Rows that hold controls: children placed in the list's columns, rows
// without columns, owner-less rows, expansion with and without
// multi-expanding, hidden selected rows, and presses that a child does not
// take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "ui/controls/Label.h"
#include "ui/lists/ListContainerElement.h"
#include "ui/lists/ListHBoxElement.h"
#include "ui/lists/ListItem.h"

using namespace VexaUI;
using namespace listtest;

TEST(ListHBoxElement, ThreeColumnsFourLabels)
{
    // Columns 50, 60 and 70 from x = 10, lines 2 wide; labels padded 1, 2, 3, 4.
    CLooseList l(L"<Window><List itemheight='30' itemvlinesize='2'><ListHeaderItem width='50'/>"
                 L"<ListHeaderItem width='60'/><ListHeaderItem width='70'/><ListHBoxElement>"
                 L"<Label name='a' padding='1,2,3,4'/><Label name='b' padding='1,2,3,4'/>"
                 L"<Label name='c' padding='1,2,3,4'/><Label name='d' padding='1,2,3,4'/>"
                 L"</ListHBoxElement></List></Window>");
    ASSERT_NE(nullptr, l.list);
    auto* row = static_cast<CListHBoxElementUI*>(l.Item(0));
    EXPECT_STREQ(L"ListHBoxElement", row->GetTypeName());
    EXPECT_EQ(row, row->QueryByName(L"ListHBoxElement"));
    EXPECT_NE(nullptr, row->QueryByName(L"ListContainerElement"));
    EXPECT_NE(nullptr, AsListItem(row));
    CControlUI* fourth = row->GetItemAt(3);
    // Wherever the fourth label was, it stays there.
    fourth->Arrange(RECT{1, 2, 3, 4}, false);
    l.Arrange();
    const RECT r = row->GetPos();
    EXPECT_EQ(L"10", std::to_wstring(r.left));
    EXPECT_EQ(RectText(RECT{11, r.top + 2, 60 - 3 - 2, r.bottom - 4}), RectText(row->GetItemAt(0)->GetPos()));
    EXPECT_EQ(RectText(RECT{61, r.top + 2, 120 - 3 - 2, r.bottom - 4}), RectText(row->GetItemAt(1)->GetPos()));
    EXPECT_EQ(RectText(RECT{121, r.top + 2, 190 - 3, r.bottom - 4}), RectText(row->GetItemAt(2)->GetPos()))
        << "the last column has no line";
    EXPECT_EQ(L"1,2,3,4", RectText(fourth->GetPos()));

    // Lines between the columns, in the line colour, under the children.
    l.list->SetItemVLineColor(0xFF0000FF);
    controlstest::CCanvas canvas(220, 240, 0xFFFFFFFF);
    canvas.Paint(*l.list);
    const int y = (r.top + r.bottom) / 2;
    EXPECT_EQ(0x0000FFu, canvas.At(59, y) & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, canvas.At(119, y) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, canvas.At(189, y) & 0xFFFFFF);
}

TEST(ListHBoxElement, RowsWithoutColumnsGiveEveryChildTheRow)
{
    CLooseList l(L"<Window><List header='hidden' itemheight='30'><ListHBoxElement><Label padding='1,2,3,4'/>"
                 L"<Label padding='5,0,0,6'/><Label float='true' pos='3,3,13,13'/></ListHBoxElement>"
                 L"</List></Window>");
    ASSERT_NE(nullptr, l.list);
    auto* row = static_cast<CListHBoxElementUI*>(l.Item(0));
    const RECT r = row->GetPos();
    EXPECT_EQ(L"10,20,210,50", RectText(r));
    EXPECT_EQ(RectText(RECT{11, 22, 207, 46}), RectText(row->GetItemAt(0)->GetPos()));
    EXPECT_EQ(RectText(RECT{15, 20, 210, 44}), RectText(row->GetItemAt(1)->GetPos()));
    EXPECT_EQ(RectText(RECT{13, 23, 23, 33}), RectText(row->GetItemAt(2)->GetPos())) << "floating by its anchors";
}

TEST(ListHBoxElement, WithoutOwnerNothingIsPaintedButAContainerElementPaints)
{
    controlstest::CHost host;
    auto make = [&](CListContainerElementUI* row) {
        row->SetBkColor(0xFFFF0000);
        auto* label = new CLabelUI;
        label->SetBkColor(0xFF00FF00);
        label->SetMaxWidth(20);
        row->Add(label);
        host.Adopt(row, RECT{0, 0, 100, 30});
        return ControlPtr(row);
    };
    ControlPtr hbox = make(new CListHBoxElementUI);
    ControlPtr plain = make(new CListContainerElementUI);
    EXPECT_EQ(0, static_cast<CListContainerElementUI*>(plain.get())->MeasureSize(SIZE{100, 100}).cy)
        << "no owner, no item height";
    controlstest::CCanvas canvas(100, 30, 0xFFFFFFFF);
    canvas.Paint(*hbox);
    EXPECT_EQ(0, canvas.Find(controlstest::NotWhite).count) << "the owner-less row paints nothing";
    canvas.Paint(*plain);
    EXPECT_EQ(0xFF0000u, canvas.At(80, 15) & 0xFFFFFF) << "its own background";
    EXPECT_EQ(0x00FF00u, canvas.At(10, 15) & 0xFFFFFF) << "and its child, as a container places it";
}

namespace {

// Five rows e0..e4; e4 cannot expand.
std::wstring ExpandList(bool multi)
{
    std::wstring xml = L"<Window><List name='list' itemheight='30' multiexpanding='";
    xml += multi ? L"true" : L"false";
    xml += L"'>";
    for (int i = 0; i < 5; ++i)
        xml += L"<ListContainerElement name='e" + std::to_wstring(i) + L"' expandable='" +
               (i < 4 ? L"true" : L"false") + L"'/>";
    return xml + L"</List></Window>";
}

CListContainerElementUI* Row(CListWindow& w, int i)
{
    return w.Find<CListContainerElementUI>((L"e" + std::to_wstring(i)).c_str());
}

}  // namespace

TEST(ListContainerElement, ExpansionWithoutMultiExpanding)
{
    CListWindow w(ExpandList(false));
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(Row(w, 1)->Expand(true));
    EXPECT_EQ(Lines{L"e1:itemexpand"}, w.Take());
    EXPECT_EQ(1, list->GetExpandedItem());
    // Another row: the old one collapses first.
    EXPECT_TRUE(Row(w, 3)->Expand(true));
    EXPECT_EQ((Lines{L"e1:itemcollapse", L"e3:itemexpand"}), w.Take());
    EXPECT_FALSE(Row(w, 1)->IsExpanded());
    EXPECT_TRUE(Row(w, 3)->IsExpanded());
    EXPECT_EQ(3, list->GetExpandedItem());
    // The list itself expands a row: the same order, and no endless round.
    EXPECT_TRUE(list->ExpandItem(2, true));
    EXPECT_EQ((Lines{L"e3:itemcollapse", L"e2:itemexpand"}), w.Take());
    EXPECT_EQ(2, list->GetExpandedItem());
    EXPECT_TRUE(Row(w, 2)->IsExpanded());
    // Expanding the expanded row again changes nothing.
    EXPECT_TRUE(list->ExpandItem(2, true));
    EXPECT_EQ(Lines{}, w.Take());
    EXPECT_TRUE(Row(w, 2)->IsExpanded());
    // Collapsing through the list.
    EXPECT_TRUE(list->ExpandItem(2, false));
    EXPECT_EQ(Lines{L"e2:itemcollapse"}, w.Take());
    EXPECT_EQ(-1, list->GetExpandedItem());
    EXPECT_FALSE(Row(w, 2)->IsExpanded());

    // A row that cannot expand says yes, calls itself expanded and tells no one.
    EXPECT_TRUE(Row(w, 4)->Expand(true));
    EXPECT_TRUE(Row(w, 4)->IsExpanded());
    EXPECT_EQ(-1, list->GetExpandedItem());
    EXPECT_EQ(Lines{}, w.Take());

    // A hidden row is refused; the flag has already changed.
    Row(w, 0)->SetVisible(false);
    EXPECT_FALSE(Row(w, 0)->Expand(true));
    EXPECT_TRUE(Row(w, 0)->IsExpanded());
    EXPECT_EQ(-1, list->GetExpandedItem());
    EXPECT_EQ(Lines{}, w.Take());
    // An index that names no row.
    EXPECT_FALSE(list->ExpandItem(17, true));

    // Without an owner: false, nothing changes.
    CListContainerElementUI loose;
    loose.SetExpandable(true);
    EXPECT_FALSE(loose.Expand(true));
    EXPECT_FALSE(loose.IsExpanded());
}

TEST(ListContainerElement, ExpansionWithMultiExpanding)
{
    CListWindow w(ExpandList(true));
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(Row(w, 1)->Expand(true));
    EXPECT_TRUE(list->ExpandItem(3, true));
    EXPECT_EQ((Lines{L"e1:itemexpand", L"e3:itemexpand"}), w.Take()) << "nothing collapses";
    EXPECT_TRUE(Row(w, 1)->IsExpanded());
    EXPECT_TRUE(Row(w, 3)->IsExpanded());
    EXPECT_EQ(3, list->GetExpandedItem()) << "the last one expanded";
    // Through the list, collapsing only asks for a layout.
    EXPECT_TRUE(list->ExpandItem(3, false));
    EXPECT_TRUE(Row(w, 3)->IsExpanded());
    EXPECT_EQ(Lines{}, w.Take());
    // The row itself collapses.
    EXPECT_TRUE(Row(w, 1)->Expand(false));
    EXPECT_EQ(Lines{L"e1:itemcollapse"}, w.Take());
    EXPECT_FALSE(Row(w, 1)->IsExpanded());
}

TEST(ListContainerElement, PressesSelectRowsAndHiddenSelectedRowsLeaveNoSelection)
{
    CListWindow w(L"<Window><List name='list' itemheight='40'>"
                  L"<ListContainerElement name='r0'><Label name='l0' width='50'/></ListContainerElement>"
                  L"<ListContainerElement name='r1' selected='true'/>"
                  L"<ListContainerElement name='r2' enabled='false'/></List></Window>");
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->GetCurSel()) << "the layout's selected row";
    // A press on the label, which does not take it, selects its row.
    const RECT label = w.Find(L"l0")->GetPos();
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, label.left + 5, label.top + 5);
    w.Send(WM_LBUTTONUP, 0, label.left + 5, label.top + 5);
    EXPECT_EQ((Lines{L"r0:itemclick", L"list:itemselect:0:1"}), w.Take());
    // The right button on another row.
    const RECT r1 = w.Find(L"r1")->GetPos();
    w.Send(WM_RBUTTONDOWN, MK_RBUTTON, r1.left + 80, r1.top + 5);
    w.Send(WM_RBUTTONUP, 0, r1.left + 80, r1.top + 5);
    EXPECT_EQ((Lines{L"r1:itemclick", L"list:itemselect:1:0"}), w.Take());
    // A disabled row takes nothing.
    const RECT r2 = w.Find(L"r2")->GetPos();
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, r2.left + 80, r2.top + 5);
    w.Send(WM_LBUTTONUP, 0, r2.left + 80, r2.top + 5);
    EXPECT_EQ(Lines{}, w.Take());
    // Double click activates.
    w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, r1.left + 80, r1.top + 5);
    w.Send(WM_LBUTTONUP, 0, r1.left + 80, r1.top + 5);
    EXPECT_EQ(Lines{L"r1:itemactivate"}, w.Take());
    // Hiding the selected row: no selection, no notification.
    w.Find(L"r1")->SetVisible(false);
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_FALSE(AsListItem(w.Find(L"r1"))->IsSelected());
    EXPECT_EQ(Lines{}, w.Take());
    // Rows measure the list's item height; the children play no part.
    EXPECT_EQ(40, w.Find(L"r0")->GetHeight());
}
