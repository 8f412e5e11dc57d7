// The list's item area and the items' backgrounds: paint indices that skip
// hidden rows, alternate rows, state colours and images, the lines under
// the items, the sideways wheel over the horizontal bar, and repaints that
// stop at the body's view. Pixels are read from the window's off-screen
// bitmap or from a 32-bit DIB.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListLabelElement.h"

using namespace VexaUI;
using namespace listtest;

namespace {

DWORD At(const std::vector<DWORD>& px, int width, int x, int y)
{
    return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// Five rows of 30 on white, the second one hidden; alternate rows in red,
// hot rows in green; lines of 1 pixel in blue with a gap of 2.
const wchar_t* const kAlternate =
    L"<Window><List name='list' bkcolor='#FFFFFFFF' itemheight='30' itemaltbk='true' itembkcolor='#FFFF0000' "
    L"itemhotbkcolor='#FF00FF00' itemhlinesize='1' itemhlinecolor='#FF0000FF' childpadding='2'>"
    L"<ListLabelElement name='i0'/><ListLabelElement name='i1' visible='false'/><ListLabelElement name='i2'/>"
    L"<ListLabelElement name='i3'/><ListLabelElement name='i4'/></List></Window>";

}  // namespace

TEST(ListBody, AlternateRowsFollowWhatIsShown)
{
    CListWindow w(kAlternate);
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    const wchar_t* shown[] = {L"i0", L"i2", L"i3", L"i4"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(k, AsListItem(w.Find(shown[k]))->GetPaintIndex()) << "paint index of " << k;

    // A pointer left over this spot by an earlier test would make a row hot.
    w.Send(WM_MOUSELEAVE, 0, 0, 0);
    w.Relayout();
    int width = 0, height = 0;
    std::vector<DWORD> px = w.Pixels(width, height);
    auto middle = [&](const wchar_t* name) {
        const RECT rc = w.Find(name)->GetPos();
        return At(px, width, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    };
    // The first, third (i3) and so on visible rows are filled, the others not.
    EXPECT_EQ(0xFF0000u, middle(L"i0"));
    EXPECT_EQ(0xFFFFFFu, middle(L"i2"));
    EXPECT_EQ(0xFF0000u, middle(L"i3"));
    EXPECT_EQ(0xFFFFFFu, middle(L"i4"));

    // Rows 3 apart with a blue line right under each one.
    const RECT r0 = w.Find(L"i0")->GetPos();
    const RECT r2 = w.Find(L"i2")->GetPos();
    EXPECT_EQ(3, r2.top - r0.bottom);
    EXPECT_EQ(0x0000FFu, At(px, width, 50, r0.bottom));
    EXPECT_EQ(0xFFFFFFu, At(px, width, 50, r0.bottom + 1));
    EXPECT_EQ(0xFFFFFFu, At(px, width, 50, r0.bottom + 2));

    // The pointer over the second visible row makes it hot: green although
    // alternate rows leave it unfilled.
    // The window goes under the real pointer there, so that the window's
    // leave tracking, which asks where the pointer really is, agrees.
    const int hx = 50, hy = (r2.top + r2.bottom) / 2;
    POINT pointer = {};
    ASSERT_TRUE(::GetCursorPos(&pointer));
    ::SetWindowPos(w.Hwnd(), nullptr, pointer.x - hx, pointer.y - hy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w.Send(WM_MOUSEMOVE, 0, hx, hy);
    w.Relayout();
    px = w.Pixels(width, height);
    EXPECT_EQ(0x00FF00u, middle(L"i2"));
    EXPECT_EQ(0xFF0000u, middle(L"i0"));
}

TEST(ListBody, StateBackgroundsAndImages)
{
    // One row per state; each list has two rows, the second one in the
    // state at hand. Colours: item red, selected blue, disabled grey; the
    // images are one-colour pictures.
    struct TRow {
        const char* name;
        const wchar_t* listAttrs;
        const wchar_t* itemAttrs;
        bool selected;
        bool disabled;
        DWORD expected;
    } rows[] = {
        {"selected", L"", L"", true, false, 0x0000FFu},
        {"disabled", L"", L"", false, true, 0x808080u},
        {"disabled and selected: the disabled colour", L"", L"", true, true, 0x808080u},
        {"disabled and selected with a disabled image: the image",
         L"itemdisabledimage='color=\"FFFFFF00\"' itemselectedimage='color=\"FF00FFFF\"'", L"", true, true, 0xFFFF00u},
        {"disabled and selected without a disabled image: the selected image",
         L"itemselectedimage='color=\"FF00FFFF\"'", L"", true, true, 0x00FFFFu},
        {"selected with an item image: the selected image wins",
         L"itembkimage='color=\"FFFF00FF\"' itemselectedimage='color=\"FF00FFFF\"'", L"", true, false, 0x00FFFFu},
        {"plain with an item image", L"itembkimage='color=\"FFFF00FF\"'", L"", false, false, 0xFF00FFu},
        {"the element's own background image before the item image", L"itembkimage='color=\"FFFF00FF\"'",
         L"bkimage='color=\"FF112233\"'", false, false, 0x112233u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CLooseList l(std::wstring(L"<Window><List itemheight='20' itembkcolor='#FFFF0000' "
                                  L"itemselectedbkcolor='#FF0000FF' itemdisabledbkcolor='#FF808080' ") +
                         row.listAttrs + L"><ListLabelElement/><ListLabelElement " + row.itemAttrs +
                         L"/></List></Window>",
                     RECT{0, 0, 100, 100});
        ASSERT_NE(nullptr, l.list);
        l.Arrange();
        IListItemUI* item = AsListItem(l.Item(1));
        if (row.selected) {
            ASSERT_TRUE(l.list->SelectItem(1, false, false));
        }
        if (row.disabled) l.Item(1)->SetEnabled(false);
        EXPECT_EQ(row.selected, item->IsSelected());
        controlstest::CCanvas canvas(100, 100, 0xFFFFFFFF);
        canvas.Paint(*l.list);
        const RECT rc = l.Item(1)->GetPos();
        EXPECT_EQ(row.expected, canvas.At(50, (rc.top + rc.bottom) / 2) & 0xFFFFFF);
        // The plain first row keeps the item colour (or image).
        const RECT rc0 = l.Item(0)->GetPos();
        const DWORD first = canvas.At(50, (rc0.top + rc0.bottom) / 2) & 0xFFFFFF;
        EXPECT_TRUE(first == 0xFF0000u || first == 0xFF00FFu) << std::hex << first;
    }
}

TEST(ListBody, WheelOverTheHorizontalBarScrollsSideways)
{
    CListWindow w(L"<Window><List name='list' hscrollbar='true' vscrollbar='true' itemheight='30'>"
                  L"<ListHeaderItem width='250'/><ListHeaderItem width='250'/>"
                  L"<ListLabelElement name='i0'/><ListLabelElement name='i1'/><ListLabelElement name='i2'/>"
                  L"<ListLabelElement name='i3'/><ListLabelElement name='i4'/><ListLabelElement name='i5'/>"
                  L"<ListLabelElement name='i6'/></List></Window>");
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    CScrollBarUI* hbar = list->GetHorizontalScrollBar();
    ASSERT_TRUE(hbar && hbar->IsVisible());
    const RECT bar = hbar->GetPos();
    const int header0 = list->GetHeader()->GetItemAt(0)->GetPos().left;
    w.Wheel(bar.left + 40, (bar.top + bar.bottom) / 2, true);
    EXPECT_LT(0, list->GetScrollPos().cx);
    EXPECT_EQ(0, list->GetScrollPos().cy);
    EXPECT_EQ(header0 - list->GetScrollPos().cx, list->GetHeader()->GetItemAt(0)->GetPos().left)
        << "the header follows the items";
    EXPECT_EQ(list->GetListAppearance()->rcColumn[0].left, w.Find(L"i0")->GetPos().left);
    w.Wheel(bar.left + 40, (bar.top + bar.bottom) / 2, false);
    EXPECT_EQ(0, list->GetScrollPos().cx);
    // Over the rows the wheel scrolls down.
    w.Wheel(60, 60, true);
    EXPECT_LT(0, list->GetScrollPos().cy);
    EXPECT_EQ(0, list->GetScrollPos().cx);
}

TEST(ListBody, RepaintOfAnItemStopsAtTheView)
{
    CListWindow w(L"<Window><List name='list' vscrollbar='true' itemheight='80'>"
                  L"<ListLabelElement name='i0'/><ListLabelElement name='i1'/><ListLabelElement name='i2'/>"
                  L"<ListLabelElement name='i3'/><ListLabelElement name='i4'/></List></Window>");
    CListUI* list = w.List();
    ASSERT_NE(nullptr, list);
    auto dirty = [&](const wchar_t* name) {
        ::ValidateRect(w.Hwnd(), nullptr);
        InvalidateListItem(w.Find(name));
        RECT rc = {};
        ::GetUpdateRect(w.Hwnd(), &rc, FALSE);
        return rc;
    };
    const RECT view = list->GetList()->GetClientPos();
    // The first row in full, the third row only where the view shows it.
    EXPECT_EQ(RectText(w.Find(L"i0")->GetPos()), RectText(dirty(L"i0")));
    const RECT third = w.Find(L"i2")->GetPos();
    ASSERT_LT(third.top, view.bottom);
    ASSERT_GT(third.bottom, view.bottom);
    EXPECT_EQ(RectText(RECT{third.left, third.top, third.right, view.bottom}), RectText(dirty(L"i2")));
    // A row scrolled out of view repaints nothing.
    RECT out = dirty(L"i4");
    EXPECT_TRUE(::IsRectEmpty(&out));
    // Hidden: nothing either.
    w.Find(L"i0")->SetVisible(false);
    RECT hidden = dirty(L"i0");
    EXPECT_TRUE(::IsRectEmpty(&hidden));
    ::ValidateRect(w.Hwnd(), nullptr);
}

TEST(ListBody, WithoutOwnerTheBodyIsAPlainStack)
{
    controlstest::CHost host;
    CListBodyUI body(nullptr);
    auto* a = new CListLabelElementUI;
    a->SetFixedHeight(20);
    auto* b = new CListLabelElementUI;
    b->SetFixedHeight(30);
    body.Add(a);
    body.Add(b);
    host.Adopt(&body, RECT{0, 0, 100, 100});
    EXPECT_EQ(L"0,0,100,0", RectText(a->GetPos())) << "an element without owner measures nothing";
    controlstest::CCanvas canvas(100, 100, 0xFFFFFFFF);
    canvas.Paint(body);
    EXPECT_EQ(0xFFFFFFu, canvas.At(50, 10) & 0xFFFFFF);
}
