// The combo box's drop-down under Xvfb: its size and place on the screen,
// the keys, the wheel and the clicks that move the selection or close it,
// the items' way back into the combo box, and the popup's end when the combo
// box or the owner window goes while it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComboTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/controls/ButtonState.h"
#include "ui/controls/ScrollBar.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListLabelElement.h"

using namespace VexaUI;
using namespace combotest;

namespace {

std::wstring ComboOf(int count, const std::wstring& attrs = L"")
{
    return L"<Combo name='combo' float='true' pos='20,20,220,44' itemheight='20' " + attrs + L">" + Items(count) +
           L"</Combo>";
}

// Opens the drop-down with a click and waits for its first paint.
CComboWnd* Open(CComboWindow& w)
{
    w.ClickCombo();
    CComboWnd* popup = w.DropDown();
    if (popup) WaitForPopupPaint(popup);
    return popup;
}

bool WaitClosed(CComboWindow& w)
{
    return vexatest::PumpUntil([&] { return w.DropDown() == nullptr; }, 3000);
}

// The items belong to the combo box again: its manager, the combo box as
// parent, and no room in the window.
void ExpectItemsBack(CComboWindow& w)
{
    CComboUI* combo = w.Combo();
    ASSERT_NE(nullptr, combo);
    for (int i = 0; i < combo->GetCount(); ++i) {
        CControlUI* item = combo->GetItemAt(i);
        EXPECT_EQ(&w.Manager(), item->GetManager()) << i;
        EXPECT_EQ(static_cast<CControlUI*>(combo), item->GetParent()) << i;
        EXPECT_EQ(L"0,0,0,0", RectText(item->GetPos())) << i;
    }
    EXPECT_EQ(0u, combo->GetButtonState() & ButtonStatePushed);
    EXPECT_EQ(nullptr, combo->GetDropDown());
}

// A point of the popup's client area, in screen coordinates.
POINT OnScreen(HWND hWnd, int x, int y)
{
    POINT pt = {x, y};
    ::ClientToScreen(hWnd, &pt);
    return pt;
}

// Presses or releases the left button over a client point of the popup:
// the pointer goes there first, since the popup looks under the pointer.
void Mouse(HWND popup, UINT msg, int x, int y)
{
    const POINT pt = OnScreen(popup, x, y);
    ::SetCursorPos(pt.x, pt.y);
    ::SendMessageW(popup, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

// Other test programs share the screen: the pointer goes back where it was.
struct TCursorBack {
    TCursorBack() { ::GetCursorPos(&pt); }
    ~TCursorBack() { ::SetCursorPos(pt.x, pt.y); }
    POINT pt;
};

// An item that records the manager it is bound to when it is destroyed.
class CWatchedItemUI : public CListLabelElementUI {
public:
    explicit CWatchedItemUI(CWindowManagerUI** managerAtEnd) : m_managerAtEnd(managerAtEnd) {}
    ~CWatchedItemUI() override { *m_managerAtEnd = GetManager(); }

private:
    CWindowManagerUI** m_managerAtEnd;
};

}  // namespace

TEST(ComboPopup, SizeAndPlaceTable)
{
    struct TCase {
        const char* name;
        int count;
        std::wstring attrs;
        bool nearBottom;  // the window sits on the bottom edge of the work area
        int width;
        int height;
        bool above;
    };
    const TCase cases[] = {
        {"3 items of 20: 60 high, as wide as the combo box", 3, L"", false, 200, 60, false},
        {"20 items: the drop-box height, 150", 20, L"", false, 200, 150, false},
        {"20 items, a drop box of 300 by 100", 20, L"dropboxsize='300,100'", false, 300, 100, false},
        {"drop-box width 0: the combo box's width", 3, L"dropboxsize='0,150'", false, 200, 60, false},
        {"no items: 0 high", 0, L"", false, 200, 0, false},
        {"a hidden item counts nothing", 3, L"", false, 200, 40, false},
        {"near the bottom: above the combo box", 3, L"", true, 200, 60, true},
        {"above and taller than the room above: not moved down", 60, L"dropboxsize='0,2000'", true, 200, 1200, true},
    };
    CComboWindow w(ComboOf(3));
    const RECT work = WorkArea(w.Hwnd());
    // The Xvfb screen without a panel: the work area is the whole screen.
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), work.right - work.left);
    EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), work.bottom - work.top);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int y = c.nearBottom ? work.bottom - 60 : 100;
        ::SetWindowPos(w.Hwnd(), nullptr, 100, y, 300, 60, SWP_NOZORDER | SWP_NOACTIVATE);
        w.Rebuild(ComboOf(c.count, c.attrs));
        if (std::string(c.name).find("hidden") != std::string::npos) w.Find(L"i1")->SetVisible(false);
        w.Relayout();
        CComboWnd* popup = Open(w);
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(Lines{L"combo:dropdown"}, w.Take());
        const RECT combo = w.ComboScreenRect();
        const RECT rc = ScreenRect(popup->GetHWND());
        EXPECT_EQ(c.width, rc.right - rc.left);
        EXPECT_EQ(c.height, rc.bottom - rc.top);
        EXPECT_EQ(combo.left, rc.left) << "from the combo box's left edge";
        if (c.above) {
            EXPECT_EQ(combo.top, rc.bottom) << "its bottom on the combo box's top edge";
        } else {
            EXPECT_EQ(combo.bottom, rc.top) << "right below the combo box";
            EXPECT_LE(rc.bottom, work.bottom);
        }
        EXPECT_TRUE(::IsWindowVisible(popup->GetHWND()));
        EXPECT_EQ(L"ComboWnd", [&] {
            wchar_t name[64] = {};
            ::GetClassNameW(popup->GetHWND(), name, 64);
            return std::wstring(name);
        }());
        EXPECT_EQ(DWORD(WS_EX_TOOLWINDOW),
                  DWORD(::GetWindowLongPtrW(popup->GetHWND(), GWL_EXSTYLE)) & WS_EX_TOOLWINDOW);
        EXPECT_EQ(w.Hwnd(), ::GetWindow(popup->GetHWND(), GW_OWNER));
        EXPECT_TRUE(w.Combo()->Activate()) << "a second open does nothing";
        EXPECT_EQ(popup, w.DropDown());
        EXPECT_EQ(Lines{}, w.Take()) << "and sends no second dropdown";
        w.Key(VK_ESCAPE, popup->GetHWND());
        ASSERT_TRUE(WaitClosed(w));
        ExpectItemsBack(w);
    }
}

TEST(ComboPopup, KeysEscapeRestoresEnterKeeps)
{
    CComboWindow w(ComboOf(20, L"selectedid='1' vscrollbar='true'"));
    CComboUI* combo = w.Combo();
    ASSERT_EQ(1, combo->GetCurSel());

    CComboWnd* popup = Open(w);
    ASSERT_NE(nullptr, popup);
    const HWND hPopup = popup->GetHWND();
    w.Take();
    w.Key(VK_DOWN, hPopup);
    w.Key(VK_DOWN, hPopup);
    EXPECT_EQ(3, combo->GetCurSel());
    EXPECT_EQ(popup, w.DropDown()) << "the keys keep it open";
    EXPECT_EQ(w.Find(L"i3"), popup->GetWindowManager().GetFocus()) << "the selected item has the popup's focus";
    // The wheel moves the selection too and keeps it open.
    ::SendMessageW(hPopup, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    EXPECT_EQ(4, combo->GetCurSel());
    ::SendMessageW(hPopup, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), 0);
    EXPECT_EQ(3, combo->GetCurSel());
    EXPECT_EQ(popup, w.DropDown());
    EXPECT_EQ(
        (Lines{L"combo:itemselect:2:1", L"combo:itemselect:3:2", L"combo:itemselect:4:3", L"combo:itemselect:3:4"}),
        w.Take());

    // End scrolls the last item into view.
    w.Key(VK_END, hPopup);
    EXPECT_EQ(19, combo->GetCurSel());
    WaitForPopupPaint(popup);
    const RECT body = popup->GetBody()->GetPos();
    const RECT last = w.Find(L"i19")->GetPos();
    EXPECT_LE(body.top, last.top);
    EXPECT_LE(last.bottom, body.bottom);
    EXPECT_LT(0, popup->GetBody()->GetScrollPos().cy);
    w.Take();

    // Escape: the selection at opening again, announced; the popup closes.
    w.Key(VK_ESCAPE, hPopup);
    EXPECT_EQ(1, combo->GetCurSel());
    EXPECT_EQ(Lines{L"combo:itemselect:1:19"}, w.Take());
    ASSERT_TRUE(WaitClosed(w));
    EXPECT_FALSE(::IsWindow(hPopup));
    ExpectItemsBack(w);
    EXPECT_EQ(L"item 1", std::wstring(combo->GetText().GetData()));

    // Enter keeps the new selection; the item's activation reaches the
    // combo box's window.
    popup = Open(w);
    ASSERT_NE(nullptr, popup);
    w.Take();
    w.Key(VK_DOWN, popup->GetHWND());
    w.Key(VK_RETURN, popup->GetHWND());
    ASSERT_TRUE(WaitClosed(w));
    EXPECT_EQ(2, combo->GetCurSel());
    EXPECT_EQ((Lines{L"combo:itemselect:2:1", L"i2:itemactivate"}), w.Take());
    ExpectItemsBack(w);

    // The current index again: true, nothing sent, but an open drop-down closes.
    popup = Open(w);
    ASSERT_NE(nullptr, popup);
    w.Take();
    EXPECT_TRUE(combo->SelectItem(2, false, true));
    ASSERT_TRUE(WaitClosed(w));
    EXPECT_EQ(Lines{}, w.Take());

    // The focus leaving the popup closes it.
    popup = Open(w);
    ASSERT_NE(nullptr, popup);
    ::SetFocus(w.Hwnd());
    ASSERT_TRUE(WaitClosed(w));
    ExpectItemsBack(w);
    EXPECT_EQ(2, combo->GetCurSel());
}

TEST(ComboPopup, ScrollBarPressKeepsItOpenItemReleaseClosesIt)
{
    TCursorBack cursorBack;
    CComboWindow w(ComboOf(20, L"vscrollbar='true' selectedid='0'"));
    CComboUI* combo = w.Combo();
    CComboWnd* popup = Open(w);
    ASSERT_NE(nullptr, popup);
    const HWND hPopup = popup->GetHWND();
    CScrollBarUI* bar = popup->GetBody()->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->IsVisible());
    const RECT rcBar = bar->GetPos();
    w.Take();

    // Pressed on the bar, released over an item: still open.
    Mouse(hPopup, WM_LBUTTONDOWN, (rcBar.left + rcBar.right) / 2, rcBar.bottom - 30);
    Mouse(hPopup, WM_LBUTTONUP, 50, 30);
    vexatest::PumpFor(150);
    EXPECT_EQ(popup, w.DropDown());
    EXPECT_EQ(0, combo->GetCurSel());

    // Pressed and released over an item: that item, and closed.
    WaitForPopupPaint(popup);
    POINT pt = {50, 50};
    CControlUI* target = popup->GetWindowManager().FindControlAt(pt);
    ASSERT_NE(nullptr, target);
    IListItemUI* item = AsListItem(target);
    ASSERT_NE(nullptr, item);
    const int index = item->GetIndex();
    ASSERT_NE(0, index);
    Mouse(hPopup, WM_LBUTTONDOWN, pt.x, pt.y);
    Mouse(hPopup, WM_LBUTTONUP, pt.x, pt.y);
    ASSERT_TRUE(WaitClosed(w));
    EXPECT_FALSE(::IsWindow(hPopup));
    EXPECT_EQ(index, combo->GetCurSel());
    const std::wstring name = target->GetName().GetData();
    EXPECT_EQ((Lines{L"combo:itemselect:" + std::to_wstring(index) + L":0", name + L":itemclick"}), w.Take())
        << "the item's click reaches the combo box's window after the selection";
    ExpectItemsBack(w);

    // Without "vscrollbar" the popup has no bar, however many items it has.
    w.Rebuild(ComboOf(20));
    popup = Open(w);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(nullptr, popup->GetBody()->GetVerticalScrollBar());
    w.Key(VK_ESCAPE, popup->GetHWND());
    ASSERT_TRUE(WaitClosed(w));
}

TEST(ComboPopup, BodyTakesTheDropLookAndDrawsItemLines)
{
    CComboWindow w(ComboOf(3, L"dropbordersize='2' dropbordercolor='#FF0000FF' dropbkcolor='#FF00FF00' "
                              L"itemhlinesize='2' itemhlinecolor='#FFFF0000' itembkcolor='#FFFFFFFF' "
                              L"dropbox='childpadding=&quot;4&quot;'"));
    CComboWnd* popup = Open(w);
    ASSERT_NE(nullptr, popup);
    CComboBodyUI* body = popup->GetBody();
    EXPECT_EQ(0xFF00FF00u, body->GetBkColor());
    EXPECT_EQ(0xFF0000FFu, body->GetBorderColor());
    EXPECT_EQ(L"2,2,2,2", RectText(body->GetBorderSizes()));
    EXPECT_EQ(L"2,2,2,2", RectText(body->GetInset()));
    EXPECT_EQ(4, body->GetChildPadding()) << "the drop-box attribute list";
    EXPECT_FALSE(body->IsAutoDestroy());
    ASSERT_EQ(3, body->GetCount());
    for (int i = 0; i < 3; ++i) {
        CControlUI* item = body->GetItemAt(i);
        EXPECT_EQ(&popup->GetWindowManager(), item->GetManager());
        EXPECT_EQ(static_cast<CControlUI*>(body), item->GetParent());
        EXPECT_EQ(i, AsListItem(item)->GetPaintIndex());
    }
    EXPECT_EQ(3, w.Combo()->GetCount()) << "the combo box keeps its items";

    int width = 0, height = 0;
    const std::vector<DWORD> px = windowtest::ReadPixels(popup->GetWindowManager().GetOffscreenBitmap(), width, height);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
    // Item 0 is 2..22; the line band below it is 22..24, drawn at y 23.
    const RECT first = body->GetItemAt(0)->GetPos();
    EXPECT_EQ(L"2,2,198,22", RectText(first));
    EXPECT_EQ(0xFF0000u, at(100, first.bottom + 1)) << "the line under the first item";
    EXPECT_EQ(0xFFFFFFu, at(100, first.top + 5)) << "the item's background";
    EXPECT_EQ(0x0000FFu, at(0, 5)) << "the border";
    w.Key(VK_ESCAPE, popup->GetHWND());
    ASSERT_TRUE(WaitClosed(w));
    ExpectItemsBack(w);
}

// An item pressed in the open drop-down whose selection's receiver removes
// it from the combo box: its "itemclick", queued on the combo box's window
// behind the selection, arrives without a sender (before, it still named the
// item destroyed meanwhile, and the window's listener read freed memory).
TEST(ComboPopup, ItemRemovedByTheReceiverOfItsSelection)
{
    TCursorBack cursorBack;
    struct TRemover : INotifyUI {
        void OnNotify(TNotifyMsg& msg) override
        {
            if (!combo || msg.sType != L"itemselect" || msg.pSender != combo) return;
            CComboUI* once = combo;
            combo = nullptr;
            once->RemoveAt(int(msg.wParam));
        }
        CComboUI* combo = nullptr;
    } remover;
    poisontest::TFreedMemoryPoison poison;
    {
        CComboWindow w(ComboOf(3));
        w.Manager().AddListener(&remover);
        CComboWnd* popup = Open(w);
        ASSERT_NE(nullptr, popup);
        const HWND hPopup = popup->GetHWND();
        POINT pt = {50, 30};
        CControlUI* target = popup->GetWindowManager().FindControlAt(pt);
        ASSERT_NE(nullptr, target);
        ASSERT_EQ(L"i1", std::wstring(target->GetName().GetData()));
        w.Take();
        remover.combo = w.Combo();
        Mouse(hPopup, WM_LBUTTONDOWN, pt.x, pt.y);
        Mouse(hPopup, WM_LBUTTONUP, pt.x, pt.y);
        ASSERT_TRUE(WaitClosed(w));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return w.notes.size() >= 3; })) << w.notes.size();
        EXPECT_EQ((Lines{L"combo:itemselect:1:-1", L"combo:itemselect:1:-1", L"?:itemclick"}), w.Take())
            << "i1 selected and removed, i2 in its place selected, then i1's click without its sender";
        ASSERT_EQ(2, w.Combo()->GetCount());
        EXPECT_EQ(L"i0", std::wstring(w.Combo()->GetItemAt(0)->GetName().GetData()));
        EXPECT_EQ(L"i2", std::wstring(w.Combo()->GetItemAt(1)->GetName().GetData()));
        EXPECT_EQ(nullptr, w.Find(L"i1"));
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        ExpectItemsBack(w);
    }
}

TEST(ComboPopup, DestroyingTheComboWithItsPopupOpen)
{
    CComboWindow w(ComboOf(3));
    CComboUI* combo = w.Combo();
    CWindowManagerUI* managerAtEnd = nullptr;
    auto* watched = new CWatchedItemUI(&managerAtEnd);
    watched->SetName(L"watched");
    ASSERT_TRUE(combo->Add(watched));
    CComboWnd* popup = Open(w);
    ASSERT_NE(nullptr, popup);
    const HWND hPopup = popup->GetHWND();
    w.Key(VK_END, hPopup);
    EXPECT_EQ(watched, popup->GetWindowManager().GetFocus()) << "the popup's focus on the item";

    EXPECT_TRUE(w.log->Remove(combo));
    EXPECT_FALSE(::IsWindow(hPopup)) << "the popup closes with the combo box";
    EXPECT_EQ(&w.Manager(), managerAtEnd) << "the items went back before they were destroyed";
    EXPECT_EQ(nullptr, w.Find(L"watched"));
    // The window goes on working.
    vexatest::PumpFor(100);
    w.Relayout();
    w.Click(250, 150);
    EXPECT_TRUE(::IsWindow(w.Hwnd()));
}

TEST(ComboPopup, OwnerWindowDestroyedUnderThePopup)
{
    CComboWindow w(ComboOf(3, L"selectedid='1'"));
    CComboUI* combo = w.Combo();
    CComboWnd* popup = Open(w);
    ASSERT_NE(nullptr, popup);
    const HWND hPopup = popup->GetHWND();
    w.Key(VK_DOWN, hPopup);
    ASSERT_EQ(2, combo->GetCurSel());

    // No WM_CLOSE reaches the popup: it goes with its owner.
    ::DestroyWindow(w.Hwnd());
    EXPECT_FALSE(::IsWindow(hPopup));
    vexatest::PumpFor(100);
    ExpectItemsBack(w);
    EXPECT_EQ(2, combo->GetCurSel());
    EXPECT_EQ(L"item 2", std::wstring(combo->GetText().GetData()));
}
