// The text control's links: at most eight from a paint, the lower index
// winning where rectangles overlap, hover, clicks, and nothing while
// disabled or without tagged text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/Label.h"
#include "ui/controls/Text.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

typedef std::vector<std::wstring> Lines;

// Builds "{a l0}L0{/a} {a l1}L1{/a} " and so on up to l9. Each link carries its own number as
// content, so a test can tell which entry of the control's table it got, and the space after each
// closing tag leaves a gap that belongs to no link.
std::wstring TenLinks()
{
    std::wstring text;
    for (int i = 0; i < 10; ++i) text += L"{a l" + std::to_wstring(i) + L"}L" + std::to_wstring(i) + L"{/a} ";
    return text;
}

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A window with one text control "t" over most of it.
struct TextWindow {
    // The builder lambda captures this and stores the new control in t while w is being
    // constructed. The font, tagged mode and text are set there too, so the tests find the links
    // in place as soon as the window exists.
    explicit TextWindow(const std::wstring& text)
        : w([&](CContainerUI& root) {
              t = AddFloating(root, new CTextUI, L"t", L"10,10,290,190");
              t->SetFont(1);
              t->SetShowHtml(true);
              t->SetText(text.c_str());
          })
    {
    }
    // Invalidates the whole client area and has it painted at once, then handles what the paint
    // left in the queue. Tests call it after changing the control, because the link table they
    // read next comes from a paint.
    void Repaint()
    {
        ::InvalidateRect(w.Hwnd(), nullptr, FALSE);
        ::UpdateWindow(w.Hwnd());
        windowtest::Pump();
    }
    void Click(POINT pt) { w.Click(pt.x, pt.y); }

    // Must stay declared before w. Members are initialised in declaration order, so with the two
    // swapped the nullptr here would overwrite the pointer the builder had just stored.
    CTextUI* t = nullptr;
    CControlWindow w;
};

}  // namespace

TEST(Text, TenLinksGivenEightReported)
{
    TextWindow tw(TenLinks());
    ASSERT_EQ(8, tw.t->GetLinkCount());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(CUIString((L"l" + std::to_wstring(i)).c_str()), tw.t->GetLinkContent(i)->GetData());
        tw.Click(Centre(tw.t->GetLinkRect(i)));
        // Link 0 is reported without an index, the others with one: "t:link", then "t:link:1" up
        // to "t:link:7". The whole log is compared, so a second notification from the same click
        // would fail as well.
        const Lines expected = {i == 0 ? std::wstring(L"t:link") : L"t:link:" + std::to_wstring(i)};
        EXPECT_EQ(expected, tw.w.Take()) << "link " << i;
    }
    EXPECT_EQ(nullptr, tw.t->GetLinkContent(8));
    // Where the ninth link's text was drawn (as far right of the eighth as
    // the eighth is of the seventh) nothing answers.
    const RECT r6 = tw.t->GetLinkRect(6), r7 = tw.t->GetLinkRect(7);
    ASSERT_EQ(r6.top, r7.top) << "the links must sit on one line";
    // The step from one link to the next is the difference of their left edges, and 3 more pixels
    // move the point into the text. With left edges at 100 and 120 the click lands at 120 + 20 + 3
    // = 143.
    const POINT ninth = {r7.left + (r7.left - r6.left) + 3, Centre(r7).y};
    tw.Click(ninth);
    EXPECT_EQ(Lines{}, tw.w.Take());
    // Between links: no link either.
    tw.Click(POINT{r6.right + 1, Centre(r6).y});
    EXPECT_EQ(Lines{}, tw.w.Take());
    EXPECT_EQ(ControlFlagCursor, tw.t->GetInputFlags());
}

TEST(Text, OverlappingLinksTheLowerIndexWins)
{
    // The second link starts 30 pixels back, over the first.
    TextWindow tw(L"{a first}AAAAAAAA{/a}{x -30}{a second}BBBBBBBB{/a}");
    ASSERT_EQ(2, tw.t->GetLinkCount());
    RECT overlap;
    const RECT r0 = tw.t->GetLinkRect(0), r1 = tw.t->GetLinkRect(1);
    // Without a real overlap the point tested below would prove nothing about which index wins, so
    // the test stops here if the rectangles do not meet.
    ASSERT_TRUE(::IntersectRect(&overlap, &r0, &r1));
    const POINT both = Centre(overlap);
    // The right edge of a RECT is exclusive, so two pixels back is still inside the second link
    // and past the end of the first.
    const POINT onlySecond = {r1.right - 2, Centre(r1).y};

    // Hover.
    tw.w.Send(WM_MOUSEMOVE, 0, both.x, both.y);
    EXPECT_EQ(0, tw.t->GetHoverLink());
    tw.w.Send(WM_MOUSEMOVE, 0, onlySecond.x, onlySecond.y);
    EXPECT_EQ(1, tw.t->GetHoverLink());
    // Cursor.
    TUIEvent cursor = {};
    cursor.Type = UIEVENT_SETCURSOR;
    cursor.ptMouse = both;
    ::SetCursor(nullptr);
    // The cursor was cleared just before, so a hand found afterwards can only have been set by
    // this event. System cursors are shared, which makes comparing the handles enough.
    tw.t->DispatchEvent(cursor);
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());
    // Click.
    tw.Click(both);
    EXPECT_EQ((Lines{L"t:link"}), tw.w.Take());
    tw.Click(onlySecond);
    EXPECT_EQ((Lines{L"t:link:1"}), tw.w.Take());
}

TEST(Text, HoverFollowsThePointerAndLeaves)
{
    TextWindow tw(L"go {a one}one{/a} and {a two}two{/a}");
    ASSERT_EQ(2, tw.t->GetLinkCount());
    const POINT one = Centre(tw.t->GetLinkRect(0));
    tw.w.Send(WM_MOUSEMOVE, 0, one.x, one.y);
    EXPECT_EQ(0, tw.t->GetHoverLink());
    tw.w.Send(WM_MOUSEMOVE, 0, one.x, one.y + 100);
    EXPECT_EQ(-1, tw.t->GetHoverLink());
    // Moves back onto the link so that there is a hover to clear. Without this step the -1 below
    // could be left over from the move before.
    tw.w.Send(WM_MOUSEMOVE, 0, one.x, one.y);
    // Out of the window: the control is left.
    tw.w.Send(WM_MOUSEMOVE, 0, 295, 195);
    EXPECT_EQ(-1, tw.t->GetHoverLink());
}

TEST(Text, NoLinksWhenDisabledOrPlain)
{
    TextWindow tw(L"see {a here}here{/a} now");
    ASSERT_EQ(1, tw.t->GetLinkCount());
    // Taken while the link is live and reused for the later clicks, when the same spot must stay
    // silent.
    const POINT here = Centre(tw.t->GetLinkRect(0));

    tw.t->SetEnabled(false);
    tw.Repaint();
    EXPECT_EQ(1, tw.t->GetLinkCount()) << "shown, still placed";
    EXPECT_EQ(0u, tw.t->GetInputFlags());
    tw.Click(here);
    EXPECT_EQ(Lines{}, tw.w.Take());

    tw.t->SetEnabled(true);
    tw.t->SetShowHtml(false);
    tw.Repaint();
    EXPECT_EQ(0, tw.t->GetLinkCount()) << "markup drawn as it is";
    EXPECT_EQ(0u, tw.t->GetInputFlags());
    tw.Click(here);
    EXPECT_EQ(Lines{}, tw.w.Take());

    // Tagged mode is switched on again first, so the zero below comes from the empty text and not
    // from plain mode.
    tw.t->SetShowHtml(true);
    tw.t->SetText(L"");
    tw.Repaint();
    EXPECT_EQ(0, tw.t->GetLinkCount()) << "an empty text empties the table";
}

TEST(Text, RightClickRaisesNeitherLinkNorMenu)
{
    CTextUI* t = nullptr;
    CLabelUI* label = nullptr;
    CControlWindow w([&](CContainerUI& root) {
        t = AddFloating(root, new CTextUI, L"t", L"10,10,290,90");
        t->SetShowHtml(true);
        t->SetText(L"{a x}xxxxxxxx{/a}");
        t->SetContextMenuUsed(true);
        label = AddFloating(root, new CLabelUI, L"lbl", L"10,100,290,190");
        label->SetContextMenuUsed(true);
    });
    ASSERT_EQ(1, t->GetLinkCount());
    const POINT pt = Centre(t->GetLinkRect(0));
    auto rightClick = [&](POINT p) {
        w.Send(WM_MOUSEMOVE, 0, p.x, p.y);
        w.Send(WM_RBUTTONDOWN, MK_RBUTTON, p.x, p.y);
        // WM_CONTEXTMENU carries screen coordinates while the mouse messages carry client ones, so
        // the point is converted for that message alone.
        POINT screen = p;
        ::ClientToScreen(w.Hwnd(), &screen);
        ::SendMessageW(w.Hwnd(), WM_CONTEXTMENU, WPARAM(w.Hwnd()), MAKELPARAM(screen.x, screen.y));
        w.Send(WM_RBUTTONUP, 0, p.x, p.y);
    };
    rightClick(pt);
    EXPECT_EQ(Lines{}, w.Take());
    // The same right click on a label with a menu does raise "menu".
    rightClick(POINT{50, 150});
    EXPECT_EQ((Lines{L"lbl:menu"}), w.Take());
}

TEST(Text, DefaultsAndIdentity)
{
    CTextUI t;
    EXPECT_EQ(UINT(DT_WORDBREAK), t.GetTextStyle());
    const RECT pad = t.GetTextPadding();
    EXPECT_EQ(2, pad.left);
    EXPECT_EQ(0, pad.top);
    EXPECT_EQ(2, pad.right);
    EXPECT_EQ(0, pad.bottom);
    EXPECT_STREQ(L"Text", t.GetTypeName());
    // Both names must lead to the same address, so a caller that asks for the base by name gets
    // this very object.
    EXPECT_EQ(static_cast<void*>(&t), t.QueryByName(L"Text"));
    EXPECT_EQ(static_cast<void*>(&t), t.QueryByName(L"Label"));
    EXPECT_EQ(0u, t.GetInputFlags());
    EXPECT_EQ(-1, t.GetHoverLink());
}
