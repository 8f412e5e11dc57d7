// Column headers in a real window, driven by real mouse messages: separator
// drags at the right and (negative "sepwidth") the left edge, the 16-pixel
// stop, "headerclick" for presses elsewhere, the resize cursor, state
// images and the separator line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListControlTestSupport.h"

using namespace VexaUI;
using namespace listtest;

namespace {

// Four columns 100, 80, 60 and 40 wide over two rows.
const wchar_t* const kHeader =
    L"<Window><List name='list' bkcolor='#FFFFFFFF' itemheight='30'>"
    L"<ListHeaderItem name='h0' width='100' text='one' textcolor='0000FF' sepcolor='00FF0000'/>"
    L"<ListHeaderItem name='h1' width='80' text='two' dragable='false'/>"
    L"<ListHeaderItem name='h2' width='60' text='three' sepwidth='-6' sepcolor='#FFFF0000'/>"
    L"<ListHeaderItem name='h3' width='40' normalimage='color=\"FFCCCCCC\"' hotimage='color=\"FF00FF00\"' "
    L"pushedimage='color=\"FF0000FF\"' sepwidth='0'/>"
    L"<ListLabelElement name='i0' text='a'/><ListLabelElement name='i1' text='b'/></List></Window>";

struct THeaderWindow {
    THeaderWindow() : w(kHeader) {}
    CListHeaderItemUI* Item(const wchar_t* name) { return w.Find<CListHeaderItemUI>(name); }
    int MidY() { return (Item(L"h0")->GetPos().top + Item(L"h0")->GetPos().bottom) / 2; }
    void Press(int x) { w.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, MidY()); }
    void MoveTo(int x)
    {
        w.Send(WM_MOUSEMOVE, MK_LBUTTON, x, MidY());
        // Each move is painted, as on a real screen, before the next one.
        w.Relayout();
    }
    void Release(int x)
    {
        w.Send(WM_LBUTTONUP, 0, x, MidY());
        w.Relayout();
    }
    CListWindow w;
};

// Puts the real pointer back where it was.
struct TCursorBack {
    TCursorBack() { ::GetCursorPos(&pt); }
    ~TCursorBack() { ::SetCursorPos(pt.x, pt.y); }
    POINT pt;
};

}  // namespace

TEST(ListHeaderItem, DragAtTheRightEdgeResizesWithoutHeaderClick)
{
    THeaderWindow h;
    CListUI* list = h.w.List();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(L"0,0,100," + std::to_wstring(h.Item(L"h0")->GetPos().bottom), RectText(h.Item(L"h0")->GetPos()));
    // The 4 rightmost pixels are the separator.
    EXPECT_EQ(L"96", std::to_wstring(h.Item(L"h0")->GetSeparatorRect().left));
    h.Press(97);
    h.MoveTo(117);
    EXPECT_EQ(120, h.Item(L"h0")->GetWidth());
    EXPECT_EQ(120, h.Item(L"h1")->GetPos().left) << "the next column follows";
    EXPECT_EQ(120, list->GetListAppearance()->rcColumn[0].right);
    EXPECT_EQ(list->GetListAppearance()->rcColumn[3].right - list->GetListAppearance()->rcColumn[0].left,
              h.w.Find(L"i0")->GetWidth())
        << "the rows span the new columns";
    // Down to 17 pixels, never 16.
    h.MoveTo(117 - 104);
    EXPECT_EQ(120, h.Item(L"h0")->GetWidth()) << "16 pixels are refused";
    h.MoveTo(117 - 103);
    EXPECT_EQ(17, h.Item(L"h0")->GetWidth());
    h.MoveTo(5);
    EXPECT_EQ(17, h.Item(L"h0")->GetWidth());
    h.Release(5);
    EXPECT_EQ(0u, h.Item(L"h0")->GetButtonState() & 0x40);
    // After the release moves resize nothing.
    h.w.Send(WM_MOUSEMOVE, 0, 60, h.MidY());
    h.w.Relayout();
    EXPECT_EQ(17, h.Item(L"h0")->GetWidth());
    EXPECT_EQ(Lines{}, h.w.Take()) << "a separator press is no header click";
}

TEST(ListHeaderItem, NegativeSeparatorIsTheLeftEdge)
{
    THeaderWindow h;
    CListHeaderItemUI* h2 = h.Item(L"h2");
    ASSERT_EQ(180, h2->GetPos().left);
    EXPECT_EQ(L"180", std::to_wstring(h2->GetSeparatorRect().left));
    EXPECT_EQ(L"186", std::to_wstring(h2->GetSeparatorRect().right));
    h.Press(182);
    h.MoveTo(192);
    EXPECT_EQ(50, h2->GetWidth()) << "the left edge moved 10 to the right";
    h.MoveTo(226);
    EXPECT_EQ(50, h2->GetWidth()) << "16 pixels are refused";
    h.MoveTo(225);
    EXPECT_EQ(17, h2->GetWidth());
    h.Release(225);
    EXPECT_EQ(Lines{}, h.w.Take());
}

TEST(ListHeaderItem, PressElsewhereNotifiesOnceAlsoForADoubleClick)
{
    THeaderWindow h;
    h.Press(50);
    h.Release(50);
    EXPECT_EQ(Lines{L"h0:headerclick"}, h.w.Take());
    h.w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 50, h.MidY());
    h.Release(50);
    EXPECT_EQ(Lines{L"h0:headerclick"}, h.w.Take());
    EXPECT_EQ(100, h.Item(L"h0")->GetWidth());

    // Not draggable: a press in the separator does nothing at all.
    h.Press(177);
    h.MoveTo(190);
    h.Release(190);
    EXPECT_EQ(80, h.Item(L"h1")->GetWidth());
    EXPECT_EQ(Lines{}, h.w.Take());

    // Disabled: nothing either.
    h.Item(L"h0")->SetEnabled(false);
    h.Press(50);
    h.Release(50);
    EXPECT_EQ(Lines{}, h.w.Take());
}

TEST(ListHeaderItem, ResizeCursorOnlyOverADraggableSeparator)
{
    THeaderWindow h;
    // The real pointer is moved here: away from where the other tests' windows
    // open, and back where it was afterwards, so that no neighbour finds one
    // of its rows hot.
    ::SetWindowPos(h.w.Hwnd(), nullptr, 900, 760, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TCursorBack cursorBack;
    auto cursorAt = [&](int x) {
        POINT pt = {x, h.MidY()};
        ::ClientToScreen(h.w.Hwnd(), &pt);
        // A neighbour may move the shared pointer too: ask again until it
        // stayed where it was put.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ::SetCursorPos(pt.x, pt.y);
            ::SetCursor(nullptr);
            ::SendMessageW(h.w.Hwnd(), WM_SETCURSOR, WPARAM(h.w.Hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            POINT now = {};
            if (::GetCursorPos(&now) && now.x == pt.x && now.y == pt.y) break;
        }
        return ::GetCursor();
    };
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), cursorAt(98));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), cursorAt(50));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), cursorAt(178)) << "not draggable";
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), cursorAt(182)) << "left-edge separator";
    EXPECT_EQ(0u, h.Item(L"h3")->GetInputFlags()) << "no separator, no cursor";
}

TEST(ListHeaderItem, ColoursLinesAndStateImages)
{
    THeaderWindow h;
    EXPECT_EQ(0xFF0000FFu, h.Item(L"h0")->GetTextColor()) << "six digits mean opaque";
    int width = 0, height = 0;
    std::vector<DWORD> px = h.w.Pixels(width, height);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
    const int y = h.MidY();
    // A six-digit separator colour still draws its line (4 wide at the
    // right edge); the left-edge separator draws none.
    EXPECT_EQ(0xFF0000u, at(98, y));
    EXPECT_EQ(0xFF0000u, at(96, y));
    EXPECT_NE(0xFF0000u, at(181, y));
    EXPECT_NE(0xFF0000u, at(239, y));
    // The text in the given blue, the default colour elsewhere.
    const RECT h0 = h.Item(L"h0")->GetPos();
    int blue = 0;
    for (int x = h0.left; x < h0.right - 4; ++x)
        for (int yy = h0.top; yy < h0.bottom; ++yy) blue += at(x, yy) == 0x0000FFu ? 1 : 0;
    EXPECT_LT(5, blue);
    EXPECT_EQ(h.w.Manager().GetDefaultFontColor(), h.Item(L"h1")->GetTextColor()) << "taken at the first paint";

    // Normal, hot under the pointer, pushed while pressed.
    const int x3 = h.Item(L"h3")->GetPos().left + 20;
    EXPECT_EQ(0xCCCCCCu, at(x3, y));
    // The real pointer goes there too: the system's leave tracking looks at
    // it, and on a slow machine its check came before the paint and ended
    // the hot state.
    TCursorBack cursorBack;
    POINT over = {x3, y};
    ::ClientToScreen(h.w.Hwnd(), &over);
    ::SetCursorPos(over.x, over.y);
    h.w.Send(WM_MOUSEMOVE, 0, x3, y);
    h.w.Relayout();
    px = h.w.Pixels(width, height);
    EXPECT_EQ(0x00FF00u, at(x3, y));
    h.Press(x3);
    h.w.Relayout();
    px = h.w.Pixels(width, height);
    EXPECT_EQ(0x0000FFu, at(x3, y));
    h.Release(x3);
    px = h.w.Pixels(width, height);
    EXPECT_EQ(0x00FF00u, at(x3, y));
    EXPECT_EQ(Lines{L"h3:headerclick"}, h.w.Take());
}
