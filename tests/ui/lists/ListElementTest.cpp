// The simple list elements: measuring and re-measuring, presses and double
// clicks by real messages, text elements with columns, a text provider and
// links, and elements under an owner that is no list.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "ui/core/Renderer.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListLabelElement.h"
#include "ui/lists/ListTextElement.h"

using namespace VexaUI;
using namespace listtest;

namespace {

// The extent of a text in a font of the manager, as GDI measures it.
SIZE TextExtent(CWindowManagerUI& manager, int font, const wchar_t* text)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, manager.GetFont(font));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return size;
}

const wchar_t* const kLongText = L"a long text that wraps into several lines when it is narrow";

// An owner of list items that is no list, as a combo box is.
class COwnerUI : public CControlUI, public IListOwnerUI {
public:
    COwnerUI() { InitListAppearance(info); }
    void* QueryByName(LPCWSTR name) override
    {
        if (wcscmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
        return CControlUI::QueryByName(name);
    }
    TListInfo* GetListAppearance() override { return &info; }
    int GetCurSel() const override { return -1; }
    bool SelectItem(int, bool, bool) override { return true; }
    void OwnerHandleEvent(TUIEvent&) override {}
    bool ExpandItem(int, bool) override { return true; }
    int GetExpandedItem() const override { return -1; }
    TListInfo info;
};

// Column texts from the program.
class CProvider : public IListTextProviderUI {
public:
    LPCWSTR GetItemText(CControlUI* control, int item, int column) override
    {
        asked.push_back(std::wstring(control->GetName().GetData()) + L":" + std::to_wstring(item) + L":" +
                        std::to_wstring(column));
        texts[column] = L"cell" + std::to_wstring(item) + std::to_wstring(column);
        return texts[column].c_str();
    }
    std::vector<std::wstring> asked;
    std::wstring texts[8];
};

}  // namespace

TEST(ListLabelElement, MeasuringTable)
{
    controlstest::CHost host;
    TFontRecord* font1 = host.manager->GetFontInfo(1);
    const int line = font1->tm.tmHeight + 8;
    // Font 5: a font 16 pixels high.
    for (int size = 8; size <= 24 && host.manager->GetFontInfo(5)->tm.tmHeight != 16; ++size)
        host.manager->AddFont(5, L"Tahoma", size, false, false, false, false);
    ASSERT_EQ(16, host.manager->GetFontInfo(5)->tm.tmHeight) << "no font 16 pixels high";
    const int textWidth = TextExtent(*host.manager, 1, L"hello").cx;
    const int textWidth5 = TextExtent(*host.manager, 5, L"hello").cx;
    struct TRow {
        const char* name;
        const wchar_t* listAttrs;
        const wchar_t* itemAttrs;
        SIZE available;
        SIZE expected;
    } rows[] = {
        {"item height 0 and a font 16 high: the text's width and 24, plus padding",
         L"itemfont='5' itemtextpadding='2,3,4,5'", L"text='hello'", SIZE{300, 300}, SIZE{textWidth5 + 6, 24 + 8}},
        {"an item height replaces the font's", L"itemfont='1' itemheight='40' itemtextpadding='2,3,4,5'",
         L"text='hello'", SIZE{300, 300}, SIZE{textWidth + 6, 40}},
        {"fixed 120 in a list of item height 30: no text measured, even wrapped",
         L"itemfont='1' itemheight='30' itemmultiline='true'", L"width='120'", SIZE{300, 300}, SIZE{120, 30}},
        {"fixed width and height", L"itemfont='1'", L"width='70' height='33' text='hello'", SIZE{300, 300},
         SIZE{70, 33}},
        {"fixed width, no heights: the font line", L"itemfont='1'", L"width='70' text='hello'", SIZE{300, 300},
         SIZE{70, line}},
        {"an empty text measures only the padding wide", L"itemfont='1' itemtextpadding='3,0,4,0'", L"", SIZE{300, 300},
         SIZE{7, line}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        CLooseList l(std::wstring(L"<Window><List ") + row.listAttrs + L"><ListLabelElement " + row.itemAttrs +
                     L"/></List></Window>");
        ASSERT_NE(nullptr, l.list);
        const SIZE size = l.Item(0)->MeasureSize(row.available);
        EXPECT_EQ(row.expected.cx, size.cx);
        EXPECT_EQ(row.expected.cy, size.cy);
    }
    // The fixed 120 x 30 element with a long wrapped text.
    CLooseList l(L"<Window><List itemfont='1' itemheight='30' itemmultiline='true'><ListLabelElement width='120'/>"
                 L"</List></Window>");
    l.Item(0)->SetText(kLongText);
    EXPECT_EQ(30, l.Item(0)->MeasureSize(SIZE{300, 300}).cy);
    // Several lines without a fixed width: the available width and the
    // wrapped text's height.
    l.Item(0)->SetFixedWidth(0);
    l.list->GetListAppearance()->nItemHeight = 0;
    const SIZE wrapped = l.Item(0)->MeasureSize(SIZE{150, 300});
    EXPECT_EQ(150, wrapped.cx);
    EXPECT_GT(wrapped.cy, 2 * font1->tm.tmHeight);
    // Outside any list: nothing.
    CListLabelElementUI loose;
    loose.SetText(L"hello");
    EXPECT_EQ(0, loose.MeasureSize(SIZE{300, 300}).cx);
    EXPECT_EQ(0, loose.MeasureSize(SIZE{300, 300}).cy);
}

// The font behind the list's font id is swapped without telling the
// element: only a measuring that really happens sees the new font.
TEST(ListLabelElement, MeasuresAgainOnlyWhenSomethingItDependsOnChanges)
{
    CLooseList l(L"<Window><List itemfont='1' itemmultiline='true'><ListLabelElement/><ListLabelElement/>"
                 L"</List></Window>");
    CControlUI* multi = l.Item(0);
    multi->SetText(kLongText);
    const SIZE first = multi->MeasureSize(SIZE{150, 300});
    l.host.manager->AddFont(1, L"Tahoma", 30, true, false, false, false);
    EXPECT_EQ(first.cy, multi->MeasureSize(SIZE{150, 300}).cy) << "same available size: the cached answer";
    // A new place of the same size measures nothing again; another width does.
    l.Arrange(RECT{40, 60, 240, 260});
    const int placed = multi->GetHeight();
    l.host.manager->AddFont(1, L"Tahoma", 40, true, false, false, false);
    l.Arrange(RECT{45, 70, 245, 270});
    EXPECT_EQ(placed, multi->GetHeight());
    l.Arrange(RECT{45, 70, 235, 270});
    EXPECT_GT(multi->GetHeight(), placed) << "measured with the bigger font";

    // A single line does not care about the available size, but about the
    // list's padding.
    l.list->SetAttribute(L"itemmultiline", L"false");
    l.list->GetListAppearance()->uTextStyle &= ~UINT(DT_WORDBREAK);
    CControlUI* single = l.Item(1);
    single->SetText(L"hello");
    const SIZE one = single->MeasureSize(SIZE{150, 300});
    l.host.manager->AddFont(1, L"Tahoma", 12, false, false, false, false);
    EXPECT_EQ(one.cx, single->MeasureSize(SIZE{90, 100}).cx);
    l.list->SetItemTextPadding(1, 0, 1, 0);
    const SIZE padded = single->MeasureSize(SIZE{90, 100});
    EXPECT_LT(padded.cx, one.cx) << "measured again, with the smaller font";
    EXPECT_EQ(TextExtent(*l.host.manager, 1, L"hello").cx + 2, padded.cx);
    // The owner's other fields count as well; a text change too.
    const SIZE before = single->MeasureSize(SIZE{90, 100});
    single->SetText(L"hello hello");
    EXPECT_GT(single->MeasureSize(SIZE{90, 100}).cx, before.cx);
}

namespace {

const wchar_t* const kThreeItems =
    L"<Window><List name='list' itemheight='30'><ListLabelElement name='i0' text='zero'/>"
    L"<ListLabelElement name='i1' text='one'/><ListLabelElement name='i2' text='two' enabled='false'/>"
    L"</List></Window>";

}  // namespace

TEST(ListLabelElement, PressesAndDoubleClicks)
{
    CListWindow w(kThreeItems);
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    auto mid = [&](const wchar_t* name) {
        const RECT rc = w.Find(name)->GetPos();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    };
    POINT p = mid(L"i1");
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
    w.Send(WM_LBUTTONUP, 0, p.x, p.y);
    EXPECT_EQ((Lines{L"i1:itemclick", L"list:itemselect:1:-1"}), w.Take()) << "the click before the selection";
    p = mid(L"i0");
    w.Send(WM_RBUTTONDOWN, MK_RBUTTON, p.x, p.y);
    w.Send(WM_RBUTTONUP, 0, p.x, p.y);
    EXPECT_EQ((Lines{L"i0:itemclick", L"list:itemselect:0:1"}), w.Take()) << "the right button as well";
    w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
    w.Send(WM_LBUTTONUP, 0, p.x, p.y);
    EXPECT_EQ(Lines{L"i0:itemactivate"}, w.Take());
    // A disabled element neither clicks nor selects nor activates.
    p = mid(L"i2");
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
    w.Send(WM_LBUTTONUP, 0, p.x, p.y);
    w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
    w.Send(WM_LBUTTONUP, 0, p.x, p.y);
    EXPECT_EQ(Lines{}, w.Take());
    EXPECT_EQ(0, list->GetCurSel());
    EXPECT_FALSE(AsListItem(w.Find(L"i2"))->Select(true, true));
    // A hidden element cannot be activated; hiding the selected one clears
    // the list's selection without a notification.
    w.Find(L"i0")->SetVisible(false);
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_FALSE(AsListItem(w.Find(L"i0"))->IsSelected());
    EXPECT_FALSE(w.Find(L"i0")->Activate());
    EXPECT_EQ(Lines{}, w.Take());
    // Enter on the focused element activates it.
    w.Find(L"i1")->SetFocus();
    w.Key(VK_RETURN);
    EXPECT_EQ(Lines{L"i1:itemactivate"}, w.Take());
    // The "selected" attribute selects through the owner.
    w.Find(L"i1")->SetAttribute(L"selected", L"true");
    EXPECT_EQ(1, list->GetCurSel());
    EXPECT_EQ(Lines{L"list:itemselect:1:-1"}, w.Take());
}

TEST(ListTextElement, CellsLinesAndOwnText)
{
    // Three columns 60 wide with 2-pixel grey lines; the rows are red text.
    CLooseList l(L"<Window><List itemheight='30' itemvlinesize='2' itemvlinecolor='#FF808080' "
                 L"itemtextcolor='#FFFF0000' bkcolor='#FFFFFFFF'><ListHeaderItem width='60'/>"
                 L"<ListHeaderItem width='60'/><ListHeaderItem width='60'/><ListTextElement text='own'/>"
                 L"<ListTextElement text='own'/></List></Window>",
                 RECT{0, 0, 200, 150});
    ASSERT_NE(nullptr, l.list);
    auto* text = static_cast<CListTextElementUI*>(l.Item(1));
    text->SetColumnText(0, L"WW");
    text->SetColumnText(2, L"WW");
    l.Arrange();
    controlstest::CCanvas canvas(200, 150, 0xFFFFFFFF);
    canvas.Paint(*l.list);
    const RECT r0 = l.Item(0)->GetPos();
    const RECT r1 = l.Item(1)->GetPos();
    EXPECT_EQ(180, r0.right - r0.left) << "the element spans the columns";
    // Lines between the columns (at right - 1), none after the last.
    for (int x : {59, 119}) EXPECT_EQ(0x808080u, canvas.At(x, r0.top + 5) & 0xFFFFFF) << x;
    EXPECT_EQ(0xFFFFFFu, canvas.At(179, r0.top + 5) & 0xFFFFFF);
    // No column texts: three empty cells, its own text nowhere.
    EXPECT_EQ(0, canvas.Find(controlstest::Reddish, r0).count);
    // Column texts in the first and third cell only.
    auto cell = [&](int i) {
        const RECT& c = l.Info().rcColumn[i];
        return RECT{c.left, r1.top, c.right, r1.bottom};
    };
    EXPECT_GT(canvas.Find(controlstest::Reddish, cell(0)).count, 5);
    EXPECT_EQ(0, canvas.Find(controlstest::Reddish, cell(1)).count);
    EXPECT_GT(canvas.Find(controlstest::Reddish, cell(2)).count, 5);
    EXPECT_STREQ(L"WW", text->GetColumnText(0));
    EXPECT_EQ(nullptr, text->GetColumnText(1));
    EXPECT_EQ(nullptr, text->GetColumnText(9));

    // Without columns the element draws its own text.
    CLooseList plain(L"<Window><List itemheight='30' itemtextcolor='#FFFF0000'><ListTextElement text='own'/>"
                     L"</List></Window>",
                     RECT{0, 0, 200, 150});
    controlstest::CCanvas canvas2(200, 150, 0xFFFFFFFF);
    canvas2.Paint(*plain.list);
    EXPECT_GT(canvas2.Find(controlstest::Reddish, plain.Item(0)->GetPos()).count, 5);
}

TEST(ListTextElement, TextProviderGivesEveryCell)
{
    CLooseList l(L"<Window><List itemheight='30' itemtextcolor='#FFFF0000'><ListHeaderItem width='60'/>"
                 L"<ListHeaderItem width='60'/><ListTextElement name='t0' text='own'/><ListTextElement name='t1'/>"
                 L"</List></Window>",
                 RECT{0, 0, 200, 150});
    CProvider provider;
    l.list->SetTextProvider(&provider);
    EXPECT_EQ(static_cast<IListTextProviderUI*>(&provider), l.list->GetTextProvider());
    controlstest::CCanvas canvas(200, 150, 0xFFFFFFFF);
    canvas.Paint(*l.list);
    EXPECT_EQ((Lines{L"t0:0:0", L"t0:0:1", L"t1:1:0", L"t1:1:1"}), provider.asked);
    const RECT r1 = l.Item(1)->GetPos();
    EXPECT_GT(canvas.Find(controlstest::Reddish, RECT{0, r1.top, 60, r1.bottom}).count, 5);
    EXPECT_GT(canvas.Find(controlstest::Reddish, RECT{60, r1.top, 120, r1.bottom}).count, 5);
}

TEST(ListTextElement, UnderAnOwnerThatIsNoListNothingIsMeasuredOrDrawn)
{
    controlstest::CHost host;
    COwnerUI owner;
    host.manager->BindControlTree(&owner, nullptr);
    CListTextElementUI text;
    host.manager->BindControlTree(&text, nullptr);
    text.SetText(L"combo text");
    text.SetOwner(&owner);
    EXPECT_EQ(static_cast<IListOwnerUI*>(&owner), text.GetOwner());
    EXPECT_EQ(0, text.MeasureSize(SIZE{200, 200}).cx);
    EXPECT_EQ(0, text.MeasureSize(SIZE{200, 200}).cy);
    text.Arrange(RECT{0, 0, 200, 30}, false);
    owner.info.dwTextColor = 0xFFFF0000;
    controlstest::CCanvas canvas(200, 30, 0xFFFFFFFF);
    canvas.Paint(text);
    EXPECT_EQ(0, canvas.Find(controlstest::Reddish).count);
    // A label element under that owner measures and draws.
    CListLabelElementUI label;
    host.manager->BindControlTree(&label, nullptr);
    label.SetText(L"combo text");
    label.SetOwner(&owner);
    EXPECT_LT(0, label.MeasureSize(SIZE{200, 200}).cx);
    label.Arrange(RECT{0, 0, 200, 30}, false);
    canvas.Paint(label);
    EXPECT_LT(5, canvas.Find(controlstest::Reddish).count);
    // A null owner control leaves the owner as it was.
    label.SetOwner(nullptr);
    EXPECT_EQ(static_cast<IListOwnerUI*>(&owner), label.GetOwner());
}

TEST(ListTextElement, EightLinksAtMostAndClicksOnThem)
{
    std::wstring links;
    for (int i = 0; i < 10; ++i) links += L"<a t" + std::to_wstring(i) + L">L" + std::to_wstring(i) + L"</a> ";
    CListWindow w(L"<Window><List name='list' itemheight='30' itemshowhtml='true'><ListTextElement name='t'/>"
                  L"<ListTextElement name='u' text='plain'/></List></Window>");
    auto* t = w.Find<CListTextElementUI>(L"t");
    ASSERT_NE(nullptr, t);
    t->SetText(links.c_str());
    w.Relayout();
    ASSERT_EQ(8, t->GetLinkCount());
    EXPECT_NE(0u, t->GetInputFlags() & ControlFlagCursor);
    EXPECT_EQ(0u, w.Find(L"u")->GetInputFlags() & ControlFlagCursor);

    // Where the ninth link lies: the same text drawn with room for ten.
    RECT all[10] = {};
    CUIString targets[10];
    int count = 10;
    RECT rc = t->GetPos();
    HDC dc = ::CreateCompatibleDC(nullptr);
    CRenderer::DrawTaggedText(dc, &w.Manager(), rc, links.c_str(), 0xFF000000, all, targets, &count,
                              w.List()->GetListAppearance()->nFont, w.List()->GetListAppearance()->uTextStyle);
    ::DeleteDC(dc);
    ASSERT_EQ(10, count);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(RectText(all[i]), RectText(t->GetLinkRect(i))) << i;

    auto click = [&](const RECT& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        w.Send(WM_MOUSEMOVE, 0, x, y);
        w.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        w.Send(WM_LBUTTONUP, 0, x, y);
        return w.Take();
    };
    EXPECT_EQ((Lines{L"t:itemclick", L"list:itemselect:0:-1", L"t:link:2:0"}), click(all[2]));
    EXPECT_EQ(Lines{L"t:itemclick"}, click(all[8])) << "the ninth link is not recorded";
    EXPECT_EQ(Lines{L"t:itemclick"}, click(all[9]));
}

// A cell too narrow for any text finds no links: the links of the other
// cells keep their numbers, and the rectangles of an earlier drawing are
// forgotten.
TEST(ListTextElement, ACellWithoutRoomFindsNoLinks)
{
    CListWindow w(L"<Window><List name='list' itemheight='30' itemshowhtml='true'><ListHeaderItem width='40'/>"
                  L"<ListHeaderItem width='150'/><ListTextElement name='t'/></List></Window>");
    auto* t = w.Find<CListTextElementUI>(L"t");
    ASSERT_NE(nullptr, t);
    t->SetColumnText(0, L"<a first>A</a>");
    t->SetColumnText(1, L"<a second>B</a>");
    w.Relayout();
    ASSERT_EQ(2, t->GetLinkCount()) << "one link in each cell";
    const RECT before = t->GetLinkRect(0);

    // The text padding leaves the first column (40 wide) no room at all.
    w.List()->SetItemTextPadding(45, 0, 0, 0);
    w.Relayout();
    const RECT second = w.List()->GetListAppearance()->rcColumn[1];
    EXPECT_EQ(1, t->GetLinkCount()) << "the second cell's link only";
    const RECT link = t->GetLinkRect(0);
    EXPECT_GE(link.left, second.left + 45);
    EXPECT_LE(link.right, second.right);
    EXPECT_LT(link.left, link.right);
    EXPECT_EQ(RectText(RECT{0, 0, 0, 0}), RectText(t->GetLinkRect(1)));

    auto click = [&](const RECT& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        w.Send(WM_MOUSEMOVE, 0, x, y);
        w.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        w.Send(WM_LBUTTONUP, 0, x, y);
        Lines links;
        for (const std::wstring& line : w.Take())
            if (line.find(L":link:") != std::wstring::npos) links.push_back(line);
        return links;
    };
    EXPECT_EQ(Lines{}, click(before)) << "where the first cell's link was drawn before";
    EXPECT_EQ(Lines{L"t:link:0:0"}, click(link));
}
