// The rich edit in a real window over the real text services: typing with
// one "textchanged" per character, the tip until typing, a click on a link
// run, the want-return and want-tab tables, the plain and the Ctrl wheel,
// the copy and paste menu, the input method's composition window, and a
// listener that removes the control from inside the text services.
#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ImportPatch.h"
#include "ui/controls/RichEdit.h"
#include "ui/controls/TxtWinHost.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

typedef std::vector<std::wstring> Lines;

std::wstring Text(const CUIString& s)
{
    return s.GetData();
}

// A window with the rich edit "re" at (10,10)-(210,110) and a second one,
// "next", below it as the next Tab stop. The first paint focuses "re".
struct RichWindow {
    // The builder lambda stores the two controls through `this`, and by the end of w's constructor
    // they may already be set. That is why w is declared after re and next: their nullptr
    // initialisers must run first, or they would wipe the pointers.
    explicit RichWindow(const wchar_t* attributes)
        : w([&](CContainerUI& root) {
              re = AddFloating(root, new CRichEditUI, L"re", L"10,10,210,110");
              re->ApplyAttributes(attributes);
              next = AddFloating(root, new CRichEditUI, L"next", L"10,130,210,190");
          })
    {
        Repaint();
        // Drops what was recorded while the window was built and first painted, so a test's first
        // Take() holds just the notifications it caused itself.
        w.Take();
    }
    // UpdateWindow paints at once but does nothing without an invalid region, hence the
    // InvalidateRect before it. The pump then handles whatever the paint posted.
    void Repaint()
    {
        ::InvalidateRect(w.Hwnd(), nullptr, FALSE);
        ::UpdateWindow(w.Hwnd());
        windowtest::Pump();
    }
    // Goes through the message queue, unlike a direct send, and returns after the queue was
    // pumped. The default lParam of 1 is a repeat count of one.
    void Post(UINT msg, WPARAM wParam, LPARAM lParam = 1)
    {
        ::PostMessageW(w.Hwnd(), msg, wParam, lParam);
        windowtest::Pump();
    }
    void Type(const std::wstring& text)
    {
        // Each character is pumped before the next is posted, so changes cannot pile up: "ab" must
        // give two notifications.
        for (wchar_t ch : text) Post(WM_CHAR, ch);
    }
    // Ctrl held or released as GetKeyState sees it.
    void SetControlKey(bool down)
    {
        // The whole table is read first so that the other keys keep their state; 0x80 is the bit
        // that means "down". The table belongs to the thread and outlives the window, so a caller
        // that presses Ctrl must also release it.
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // The client position of a character.
    POINT CharPos(long index)
    {
        POINTL pt = {0, 0};
        LRESULT result = 0;
        // The rich edit form of EM_POSFROMCHAR: wParam points to the POINTL to fill and lParam is
        // the character index. The answer arrives in pt, so result is ignored.
        re->TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), index, &result);
        return POINT{pt.x, pt.y};
    }

    CRichEditUI* re = nullptr;
    CRichEditUI* next = nullptr;
    CControlWindow w;
};

// The last paint of the window.
std::vector<DWORD> Picture(RichWindow& rw, int& width, int& height)
{
    rw.Repaint();
    HBITMAP bmp = rw.w.Manager().GetOffscreenBitmap();
    // Without an offscreen bitmap the vector is empty and width and height keep the caller's
    // values, so check for empty before indexing into it.
    return bmp ? windowtest::ReadPixels(bmp, width, height) : std::vector<DWORD>();
}

// Pixels of exactly one colour inside a rectangle; the box of their rows.
int CountColour(const std::vector<DWORD>& pixels, int width, RECT area, DWORD rgb, int* top = nullptr)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == rgb) {
                // Rows are scanned downwards, so the first match has the smallest y. With no match
                // *top is left as the caller set it.
                if (count++ == 0 && top) *top = y;
            }
    return count;
}

}  // namespace

TEST(RichEdit, TypingAndTheTip)
{
    RichWindow rw(L"tipvalue=\"Type here\" textpadding=\"4,2,4,2\"");
    ASSERT_TRUE(rw.re->IsFocused());
    ASSERT_NE(nullptr, rw.re->GetTextHost());
    EXPECT_EQ(0xFF8E8E8Eu, rw.re->GetTipColor());
    const RECT view = rw.re->GetTextHost()->GetViewRect();
    // The control's corner (10,10) plus the left and top padding of 4 and 2 gives (14,12).
    EXPECT_EQ(14, view.left);
    EXPECT_EQ(12, view.top);

    int width = 0, height = 0;
    std::vector<DWORD> pixels = Picture(rw, width, height);
    ASSERT_FALSE(pixels.empty());
    int top = 0;
    EXPECT_GT(CountColour(pixels, width, view, 0x8E8E8E, &top), 0) << "the tip in 0xFF8E8E8E";
    EXPECT_LT(top, view.top + 16) << "the tip starts at the top of the text area";

    rw.Type(L"ab");
    EXPECT_EQ(L"ab", Text(rw.re->GetText()));
    EXPECT_EQ((Lines{L"re:textchanged", L"re:textchanged"}), rw.w.Take());
    pixels = Picture(rw, width, height);
    EXPECT_EQ(0, CountColour(pixels, width, view, 0x8E8E8E)) << "typing hides the tip";
    // In these pixels blue is the low byte, so RGB(0,0,1) reads as 0x000001. The exact match tells
    // it from pure black.
    EXPECT_GT(CountColour(pixels, width, view, 0x000001), 0) << "the text in RGB(0,0,1)";

    // Set from the program: one notification, none for the same text.
    rw.re->SetText(L"中文");
    rw.re->SetText(L"中文");
    EXPECT_EQ((Lines{L"re:textchanged"}), rw.w.Take());
    // Puts the caret behind the last character, so that Backspace removes the second of the two
    // and leaves the first.
    rw.re->SetSel(-1, -1);
    rw.Post(WM_KEYDOWN, VK_BACK);
    // Bits 30 and 31 of lParam mark a key that was down and is now released; the low word is the
    // repeat count of 1.
    rw.Post(WM_KEYUP, VK_BACK, 0xC0000001);
    EXPECT_EQ(L"中", Text(rw.re->GetText()));
    EXPECT_EQ((Lines{L"re:textchanged"}), rw.w.Take());

    // The tip shows again once the text is empty, focused or not.
    rw.re->SetText(L"");
    // The first picture showed the tip with the focus on "re"; moving the focus away covers the
    // other case. The rectangle in view still holds, as the control has not moved.
    rw.next->SetFocus();
    pixels = Picture(rw, width, height);
    EXPECT_GT(CountColour(pixels, width, view, 0x8E8E8E), 0);
}

TEST(RichEdit, AClickOnALinkRunRaisesLinkWithTheRecord)
{
    RichWindow rw(L"");
    rw.re->SetText(L"open the site now");
    // The mask is replaced as a whole, so ENM_CHANGE has to be named again beside ENM_LINK.
    // Without ENM_LINK the text services report no link events.
    rw.re->SetEventMask(ENM_CHANGE | ENM_LINK);
    // Characters 5 up to but not including 13 of "open the site now" are "the site"; the same pair
    // must come back in the link record.
    rw.re->SetSel(5, 13);
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_LINK;
    cf.dwEffects = CFE_LINK;
    ASSERT_TRUE(rw.re->SetSelectionCharFormat(cf));
    rw.re->SetSelNone();
    rw.Repaint();
    rw.w.Take();

    std::vector<CHARRANGE> ranges;
    std::vector<UINT> messages;
    rw.w.recorder.onNotify = [&](TNotifyMsg& msg) {
        if (!(msg.sType == L"link")) return;
        const auto* link = reinterpret_cast<const ENLINK*>(msg.lParam);
        ASSERT_NE(nullptr, link);
        // Range and message are copied out during the notification, so the checks below do not
        // depend on how long the record lives.
        ranges.push_back(link->chrg);
        messages.push_back(link->msg);
    };
    const POINT a = rw.CharPos(9);
    const POINT b = rw.CharPos(10);
    // Halfway between the left edges of characters 9 and 10 is the middle of the "s" of "site",
    // well inside the run. The 4 pixels move the point from the top edge down into the line.
    const int x = (a.x + b.x) / 2, y = a.y + 4;
    // A right click on the link raises nothing.
    rw.w.Send(WM_MOUSEMOVE, 0, x, y);
    rw.w.Send(WM_RBUTTONDOWN, MK_RBUTTON, x, y);
    rw.w.Send(WM_RBUTTONUP, 0, x, y);
    EXPECT_TRUE(ranges.empty());
    rw.w.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    rw.w.Send(WM_LBUTTONUP, 0, x, y);
    windowtest::Pump();
    ASSERT_EQ(1u, ranges.size());
    EXPECT_EQ(5, ranges[0].cpMin);
    EXPECT_EQ(13, ranges[0].cpMax);
    // The link is raised by the press and not again by the release: the pair of messages left
    // exactly one entry.
    EXPECT_EQ(UINT(WM_LBUTTONDOWN), messages[0]);
    // A click outside the run is no link.
    const POINT c = rw.CharPos(1);
    rw.w.Send(WM_LBUTTONDOWN, MK_LBUTTON, c.x + 2, c.y + 4);
    rw.w.Send(WM_LBUTTONUP, 0, c.x + 2, c.y + 4);
    EXPECT_EQ(1u, ranges.size());
}

TEST(RichEdit, EnterFollowsWantReturnAndWantCtrlReturn)
{
    struct Row {
        const wchar_t* attributes;
        bool ctrl;
        bool raisesReturn;
        const wchar_t* text;  // null: not checked
    };
    const Row rows[] = {
        {L"", false, false, L"ab\r"},  // a line break in the multi-line text
        {L"wantreturn=\"false\"", false, true, L"ab"},
        {L"wantreturn=\"false\"", true, true, L"ab"},
        {L"wantctrlreturn=\"false\"", true, true, L"ab"},
        {L"wantctrlreturn=\"false\"", false, false, L"ab\r"},
        {L"", true, false, nullptr},
    };
    // A new window for each row keeps text, focus and attributes of one row from reaching the
    // next.
    for (const Row& row : rows) {
        RichWindow rw(row.attributes);
        rw.re->SetText(L"ab");
        // With the caret at the end, Enter appends: "ab" becomes "ab\r", where a caret at the
        // start would give "\rab".
        rw.re->SetSel(-1, -1);
        rw.w.Take();
        rw.SetControlKey(row.ctrl);
        rw.Post(WM_KEYDOWN, VK_RETURN);
        rw.Post(WM_KEYUP, VK_RETURN, 0xC0000001);
        // Released before the checks, so neither a failing row nor the next one runs with Ctrl
        // still held.
        rw.SetControlKey(false);
        const Lines lines = rw.w.Take();
        bool raised = false;
        // Searches for the one line instead of comparing the whole list, since a row that inserts
        // a line break also raises "textchanged".
        for (const std::wstring& line : lines) raised = raised || line == L"re:return";
        EXPECT_EQ(row.raisesReturn, raised) << row.attributes << " ctrl " << row.ctrl;
        if (row.text) {
            EXPECT_EQ(row.text, Text(rw.re->GetText())) << row.attributes << " ctrl " << row.ctrl;
        }
    }
}

TEST(RichEdit, TabFollowsWantTab)
{
    struct Row {
        const wchar_t* attributes;
        const wchar_t* text;
        bool keepsFocus;
    };
    const Row rows[] = {
        {L"", L"ab\t", true},
        {L"wanttab=\"true\"", L"ab\t", true},
        {L"wanttab=\"false\"", L"ab", false},
    };
    for (const Row& row : rows) {
        RichWindow rw(row.attributes);
        rw.re->SetText(L"ab");
        rw.re->SetSel(-1, -1);
        rw.Post(WM_KEYDOWN, VK_TAB);
        rw.Post(WM_KEYUP, VK_TAB, 0xC0000001);
        EXPECT_EQ(row.text, Text(rw.re->GetText())) << row.attributes;
        EXPECT_EQ(row.keepsFocus, rw.re->IsFocused()) << row.attributes;
        // Losing the focus is not enough: with wanttab off it must have arrived at "next", the
        // following Tab stop.
        EXPECT_EQ(!row.keepsFocus, rw.next->IsFocused()) << row.attributes;
    }
}

namespace {

std::vector<int> g_events;

// Records the type and returns true. The wheel test needs the event to go on to the control after
// this, because it also expects the bar to move.
bool RecordEvent(void* arg)
{
    g_events.push_back(static_cast<TUIEvent*>(arg)->Type);
    return true;
}

bool Contains(const std::vector<int>& v, int value)
{
    for (int x : v)
        if (x == value) return true;
    return false;
}

}  // namespace

TEST(RichEdit, PlainWheelScrollsThroughTheFrameworkCtrlWheelGoesToTheTextServices)
{
    RichWindow rw(L"vscrollbar=\"true\" autovscroll=\"true\"");
    std::wstring text;
    // Forty lines are far taller than the 100-pixel control, which gives the bar a range to scroll
    // through.
    for (int i = 0; i < 40; ++i) text += L"line " + std::to_wstring(i) + L"\r";
    rw.re->SetText(text.c_str());
    rw.re->SetSel(0, 0);
    rw.Repaint();
    CScrollBarUI* bar = rw.re->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->IsVisible());
    ASSERT_GT(bar->GetScrollRange(), 0);
    ASSERT_EQ(0, bar->GetScrollPos());
    rw.re->EventHandlers.Add(MakeStaticDelegate(&RecordEvent));
    // Wheel messages carry screen coordinates, unlike button messages. Client point (100,60) lies
    // inside "re", which spans (10,10)-(210,110).
    POINT screen = {100, 60};
    ::ClientToScreen(rw.w.Hwnd(), &screen);
    ::SetFocus(rw.w.Hwnd());

    // Plain wheel down: the framework's wheel event scrolls a line through
    // the text services, which move the bar.
    g_events.clear();
    ::SendMessageW(rw.w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_TRUE(Contains(g_events, UIEVENT_SCROLLWHEEL));
    const int afterPlain = bar->GetScrollPos();
    EXPECT_GT(afterPlain, 0);
    ::SendMessageW(rw.w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_LT(bar->GetScrollPos(), afterPlain);

    // Ctrl with the wheel: straight to the text services (their zoom), no
    // framework event.
    g_events.clear();
    LRESULT result = 0;
    // Zeroed and as wide as a pointer, so the comparison below holds whether 32 or 64 bits are
    // written through them.
    WPARAM numerator = 0, denominator = 0;
    rw.re->TxSendMessage(EM_GETZOOM, WPARAM(&numerator), LPARAM(&denominator), &result);
    // Ctrl is given in both places a receiver may look: the thread's key state here and MK_CONTROL
    // in the message.
    rw.SetControlKey(true);
    ::SendMessageW(rw.w.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(WHEEL_DELTA)),
                   MAKELPARAM(screen.x, screen.y));
    rw.SetControlKey(false);
    EXPECT_FALSE(Contains(g_events, UIEVENT_SCROLLWHEEL));
    WPARAM numerator2 = 0, denominator2 = 0;
    rw.re->TxSendMessage(EM_GETZOOM, WPARAM(&numerator2), LPARAM(&denominator2), &result);
    EXPECT_TRUE(numerator2 != numerator || denominator2 != denominator)
        << "zoom " << numerator << "/" << denominator << " -> " << numerator2 << "/" << denominator2;
}

namespace {

// Globals, because a timer callback is a plain function with no argument for the test's own data.
HWND g_menuWindow = nullptr;
std::vector<std::pair<UINT, std::wstring>> g_menuItems;
wchar_t g_menuChoice = 0;  // a mnemonic to press, or 0 to close the menu

// Runs from the menu's own message loop while the test is blocked in SendMessage. SetTimer
// repeats, so the timer is killed first and acts once per menu. The posted WM_CHAR is taken by the
// menu as a mnemonic.
void CALLBACK ChooseFromMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (g_menuChoice)
        ::PostMessageW(g_menuWindow, WM_CHAR, g_menuChoice, 1);
    else
        ::EndMenu();
}

// Empty when the clipboard cannot be opened or holds no Unicode text. The handle stays the
// clipboard's property, so it is unlocked but not freed, and the text is copied before that.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = p;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

}  // namespace

TEST(RichEdit, TheContextMenuOffersCopyAndPaste)
{
    RichWindow rw(L"menu=\"true\"");
    rw.re->SetText(L"copy me");
    g_menuWindow = rw.w.Hwnd();
    // WM_INITMENUPOPUP comes just before the menu shows, with its handle in wParam. The items are
    // copied then, while the menu exists.
    rw.w.window.onMessage = [](UINT msg, WPARAM wParam, LPARAM) {
        if (msg != WM_INITMENUPOPUP) return;
        auto menu = reinterpret_cast<HMENU>(wParam);
        g_menuItems.clear();
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            wchar_t label[64] = {};
            ::GetMenuStringW(menu, UINT(i), label, 64, MF_BYPOSITION);
            g_menuItems.emplace_back(::GetMenuItemID(menu, i), label);
        }
    };
    POINT screen = {60, 30};
    ::ClientToScreen(rw.w.Hwnd(), &screen);
    // The timer must be set before the message is sent, since the send does not return until the
    // menu has closed. The pump afterwards delivers anything the choice left in the queue.
    const auto openMenu = [&](wchar_t choice) {
        g_menuChoice = choice;
        ::SetTimer(nullptr, 0, 200, ChooseFromMenu);
        ::SendMessageW(rw.w.Hwnd(), WM_CONTEXTMENU, WPARAM(rw.w.Hwnd()), MAKELPARAM(screen.x, screen.y));
        windowtest::Pump();
    };

    // Closed without a choice: exactly the two items.
    openMenu(0);
    ASSERT_EQ(2u, g_menuItems.size());
    EXPECT_EQ(kRichEditMenuCopy, g_menuItems[0].first);
    EXPECT_EQ(L"复制(&C)", g_menuItems[0].second);
    EXPECT_EQ(kRichEditMenuPaste, g_menuItems[1].first);
    EXPECT_EQ(L"粘贴(&P)", g_menuItems[1].second);
    EXPECT_EQ(L"copy me", Text(rw.re->GetText()));

    // Copy takes the selection, paste puts it at the caret.
    rw.re->SetSel(0, 4);
    openMenu(L'c');
    EXPECT_EQ(L"copy", ClipboardText());
    rw.re->SetSel(-1, -1);
    openMenu(L'p');
    EXPECT_EQ(L"copy mecopy", Text(rw.re->GetText()));

    // Without "menu" no menu opens.
    g_menuItems.clear();
    rw.re->SetContextMenuUsed(false);
    ::SendMessageW(rw.w.Hwnd(), WM_CONTEXTMENU, WPARAM(rw.w.Hwnd()), MAKELPARAM(screen.x, screen.y));
    EXPECT_TRUE(g_menuItems.empty());
    rw.w.window.onMessage = nullptr;
}

namespace {

std::vector<std::wstring> g_imm;
// An invented handle that nothing dereferences. The fakes log whether they got it back, as 1 or 0.
const HIMC kContext = reinterpret_cast<HIMC>(0x1234);

HIMC WINAPI FakeImmGetContext(HWND hWnd)
{
    g_imm.push_back(L"get " + std::to_wstring(reinterpret_cast<ULONG_PTR>(hWnd)));
    return kContext;
}

BOOL WINAPI FakeImmSetCompositionWindow(HIMC himc, LPCOMPOSITIONFORM form)
{
    g_imm.push_back(L"window " + std::to_wstring(himc == kContext) + L" " + std::to_wstring(form->dwStyle) + L" " +
                    std::to_wstring(form->ptCurrentPos.x) + L"," + std::to_wstring(form->ptCurrentPos.y));
    return TRUE;
}

BOOL WINAPI FakeImmSetCompositionFontW(HIMC himc, LPLOGFONTW font)
{
    g_imm.push_back(L"font " + std::to_wstring(himc == kContext) + L" " + font->lfFaceName + L" " +
                    std::to_wstring(font->lfHeight));
    return TRUE;
}

BOOL WINAPI FakeImmReleaseContext(HWND hWnd, HIMC himc)
{
    g_imm.push_back(L"release " + std::to_wstring(reinterpret_cast<ULONG_PTR>(hWnd)) + L" " +
                    std::to_wstring(himc == kContext));
    return TRUE;
}

}  // namespace

TEST(RichEdit, TheCompositionWindowIsPlacedAtTheCaretOfTheFocusedControl)
{
    // Declared before the window and so destroyed after it: the fakes stay in place while the
    // window is torn down.
    CImportPatch get("imm32.dll", "ImmGetContext", reinterpret_cast<void*>(&FakeImmGetContext));
    CImportPatch window("imm32.dll", "ImmSetCompositionWindow", reinterpret_cast<void*>(&FakeImmSetCompositionWindow));
    CImportPatch font("imm32.dll", "ImmSetCompositionFontW", reinterpret_cast<void*>(&FakeImmSetCompositionFontW));
    CImportPatch release("imm32.dll", "ImmReleaseContext", reinterpret_cast<void*>(&FakeImmReleaseContext));
    ASSERT_TRUE(get.IsActive() && window.IsActive() && font.IsActive() && release.IsActive());

    RichWindow rw(L"");
    rw.w.Manager().AddFont(1, L"Tahoma", 16, false, false, false, false);
    rw.re->SetFont(1);
    rw.re->SetText(L"abc");
    rw.re->SetSel(-1, -1);
    // Painted before the caret is read, so that GetCaretPos reflects the new font, text and
    // selection.
    rw.Repaint();
    POINT caret = {0, 0};
    ::GetCaretPos(&caret);
    const int caretWidth = rw.re->GetTextHost()->GetCaretWidth();
    // The expected face and height are read back from the GDI font, so the test does not assume
    // how the size 16 is stored in lfHeight.
    LOGFONTW lf = {};
    ::GetObjectW(rw.w.Manager().GetFont(1), sizeof(lf), &lf);
    const std::wstring hwnd = std::to_wstring(reinterpret_cast<ULONG_PTR>(rw.w.Hwnd()));

    g_imm.clear();
    ::SendMessageW(rw.w.Hwnd(), WM_IME_STARTCOMPOSITION, 0, 0);
    // Order counts: the context is fetched, position and font are set on it, then it is released
    // with the same window. The x is the caret's left edge plus its width.
    const Lines expected = {
        L"get " + hwnd,
        L"window 1 " + std::to_wstring(CFS_FORCE_POSITION) + L" " + std::to_wstring(caret.x + caretWidth) + L"," +
            std::to_wstring(caret.y),
        L"font 1 " + std::wstring(lf.lfFaceName) + L" " + std::to_wstring(lf.lfHeight),
        L"release " + hwnd + L" 1",
    };
    EXPECT_EQ(expected, g_imm);

    // No rich edit focused: nothing is placed.
    rw.w.Manager().SetFocusControl(nullptr);
    g_imm.clear();
    ::SendMessageW(rw.w.Hwnd(), WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_EQ(Lines{}, g_imm);
}

TEST(RichEdit, AListenerMayRemoveTheControlFromInsideTheTextServices)
{
    RichWindow rw(L"");
    auto* root = static_cast<CContainerUI*>(rw.w.Manager().GetRoot());
    // A local copy that the listener clears. It shows that the listener ran, and once null it no
    // longer matches a sender, so Remove is called once.
    CRichEditUI* re = rw.re;
    rw.w.recorder.onNotify = [&](TNotifyMsg& msg) {
        if (msg.sType == L"textchanged" && msg.pSender == re) {
            root->Remove(re);
            re = nullptr;
        }
    };
    rw.Type(L"x");
    EXPECT_EQ(nullptr, re);
    EXPECT_EQ(nullptr, rw.w.Manager().FindControlByName(L"re"));
    // The window goes on working: the other rich edit takes typing.
    rw.w.recorder.onNotify = nullptr;
    rw.next->SetFocus();
    rw.Type(L"y");
    EXPECT_EQ(L"y", Text(rw.next->GetText()));
}

TEST(RichEdit, InALayeredWindowTheCaretIsDrawnAndBlinks)
{
    RichWindow rw(L"");
    rw.w.Manager().SetLayered(true);
    ASSERT_TRUE(rw.w.Manager().IsLayered());
    // Made in the layered window: it runs the caret timer.
    auto* root = static_cast<CContainerUI*>(rw.w.Manager().GetRoot());
    CRichEditUI* re = AddFloating(*root, new CRichEditUI, L"layered", L"10,200,210,240");
    re->SetTextColor(0xFF00A000);
    rw.Repaint();
    ::SetFocus(rw.w.Hwnd());
    re->SetFocus();
    re->SetText(L"ab");
    re->SetSel(-1, -1);
    rw.Repaint();
    POINT caret = {0, 0};
    ASSERT_TRUE(::GetCaretPos(&caret));
    ASSERT_TRUE(::PtInRect(&re->GetPos(), caret)) << caret.x << "," << caret.y;
    const int height = re->GetTextHost()->GetCaretHeight();
    ASSERT_GT(height, 0);

    // Paints the control alone on a white canvas that covers its area and counts matching pixels
    // in one column, at the caret's x over the caret's height.
    const auto caretPixels = [&] {
        CCanvas canvas(300, 260, 0xFFFFFFFF);
        canvas.Paint(*re);
        int n = 0;
        for (int y = caret.y; y < caret.y + height; ++y)
            if ((canvas.At(caret.x, y) & 0xFFFFFF) == 0x00A000) ++n;
        return n;
    };
    // Feeds the timer event directly with the caret timer's id, 20, so each call flips the blink
    // phase without waiting for the clock.
    const auto tick = [&] {
        TUIEvent event = {};
        event.Type = UIEVENT_TIMER;
        event.wParam = 20;
        re->DispatchEvent(event);
    };
    EXPECT_GE(caretPixels(), height - 1) << "the caret line in the text colour";
    tick();
    EXPECT_EQ(0, caretPixels()) << "the blink phase turned it off";
    tick();
    EXPECT_GE(caretPixels(), height - 1);
    // Not while another control has the focus.
    rw.next->SetFocus();
    // Two ticks have brought the caret back to its visible phase, so the zero here comes from the
    // lost focus and not from blinking.
    EXPECT_EQ(0, caretPixels());
    EXPECT_TRUE(rw.w.Manager().StopTimer(re, 20)) << "the caret timer ran";
    EXPECT_FALSE(rw.w.Manager().StopTimer(rw.re, 20)) << "made before the window was layered: no timer";
}
