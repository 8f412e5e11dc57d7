// The edit in a real window: its native window opens with the focus and
// closes when the focus leaves, copies typing back with one "textchanged"
// per change, raises "return", masks passwords, takes digits only, stops at
// its limit, reflects its colours, hides when scrolled out of view, reopens
// after another application had the focus, and leaves nothing behind when
// it or its window goes while it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Label.h"
#include "ui/controls/VerticalLayout.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

typedef std::vector<std::wstring> Lines;

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

std::wstring WindowText(HWND hWnd)
{
    const int length = ::GetWindowTextLengthW(hWnd);
    std::wstring text(size_t(length) + 1, L'\0');
    ::GetWindowTextW(hWnd, &text[0], length + 1);
    text.resize(size_t(length));
    return text;
}

// Characters typed into the native window as the keyboard's translation
// delivers them.
void Type(HWND hWnd, const std::wstring& text)
{
    for (wchar_t ch : text) ::SendMessageW(hWnd, WM_CHAR, ch, 1);
}

std::wstring Text(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

RECT ClientRectIn(HWND hChild, HWND hParent)
{
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// A window with the edit "e" (text "x"), the password edit "p" (text
// "abcd"), the number-only edit "n" and an inert area "x" to click away to.
struct EditWindow {
    EditWindow()
        : w([&](CContainerUI& root) {
              e = AddFloating(root, new CEditUI, L"e", L"10,10,210,40");
              e->SetText(L"x");
              p = AddFloating(root, new CEditUI, L"p", L"10,50,210,80");
              p->SetAttribute(L"password", L"true");
              p->SetText(L"abcd");
              n = AddFloating(root, new CEditUI, L"n", L"10,90,210,120");
              n->SetAttribute(L"numberonly", L"true");
              AddFloating(root, new CControlUI, L"x", L"10,150,290,190");
          })
    {
    }
    void Click(CControlUI* control)
    {
        const POINT pt = Centre(control->GetPos());
        w.Click(pt.x, pt.y);
        windowtest::Pump();
    }
    void ClickAway()
    {
        w.Click(150, 170);
        windowtest::Pump();
    }

    CEditUI* e = nullptr;
    CEditUI* p = nullptr;
    CEditUI* n = nullptr;
    CControlWindow w;
};

}  // namespace

TEST(Edit, OpensOverItsTextAreaWithTheFocusAndClosesWhenItLeaves)
{
    EditWindow ew;
    // The first paint gives the first Tab stop the focus: "e" is open.
    const HWND hFirst = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hFirst);
    EXPECT_EQ(hFirst, ::GetFocus());
    ew.ClickAway();
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_EQ(nullptr, ew.e->GetHostWindow());

    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    wchar_t cls[32] = {};
    ::GetClassNameW(hEdit, cls, 32);
    EXPECT_STREQ(L"EditWnd", cls);
    EXPECT_EQ(ew.w.Hwnd(), ::GetParent(hEdit));
    EXPECT_EQ(hEdit, ::GetFocus());
    EXPECT_TRUE(::IsWindowVisible(hEdit));
    // The item rectangle less the padding 4,3,4,3.
    EXPECT_EQ(L"14,13,206,37", Text(ClientRectIn(hEdit, ew.w.Hwnd())));
    EXPECT_EQ(L"x", WindowText(hEdit));
    // The caret at the end.
    DWORD start = 0, end = 0;
    ::SendMessageW(hEdit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(1u, start);
    EXPECT_EQ(1u, end);
    EXPECT_EQ(255, int(::SendMessageW(hEdit, EM_GETLIMITTEXT, 0, 0)));
    EXPECT_EQ(Lines{}, ew.w.Take()) << "the initial text is no change";

    ew.ClickAway();
    EXPECT_FALSE(::IsWindow(hEdit));
    EXPECT_EQ(nullptr, ew.e->GetHostWindow());
    EXPECT_FALSE(ew.e->IsFocused());
    EXPECT_FALSE(ew.w.Manager().RemoveNativeWindow(hEdit)) << "the manager still knew the closed window";

    // Tab reaches the next edit through the manager: one closes, one opens.
    ew.Click(ew.e);
    const HWND hAgain = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hAgain);
    ::PostMessageW(hAgain, WM_KEYDOWN, VK_TAB, 1);
    ::PostMessageW(hAgain, WM_KEYUP, VK_TAB, 0xC0000001);
    windowtest::Pump();
    EXPECT_FALSE(::IsWindow(hAgain));
    EXPECT_TRUE(ew.p->IsFocused());
    ASSERT_NE(nullptr, ew.p->GetHostWindow());
    EXPECT_EQ(ew.p->GetHostWindow(), ::GetFocus());
}

TEST(Edit, TypingIsCopiedBackWithOneTextChangedPerChange)
{
    EditWindow ew;
    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    Type(hEdit, L"ab");
    EXPECT_EQ(CUIString(L"xab"), ew.e->GetText().GetData());
    EXPECT_EQ((Lines{L"e:textchanged", L"e:textchanged"}), ew.w.Take());
    // A deletion is a change too.
    Type(hEdit, L"\b");
    EXPECT_EQ(CUIString(L"xa"), ew.e->GetText().GetData());
    EXPECT_EQ((Lines{L"e:textchanged"}), ew.w.Take());

    // SetText while open: the native window takes it and reports it once.
    ew.e->SetText(L"中文");
    EXPECT_EQ(L"中文", WindowText(hEdit));
    EXPECT_EQ(CUIString(L"中文"), ew.e->GetText().GetData());
    EXPECT_EQ((Lines{L"e:textchanged"}), ew.w.Take());

    // Enter raises "return" and leaves the window open and the text alone.
    ::PostMessageW(hEdit, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(hEdit, WM_KEYUP, VK_RETURN, 0xC0000001);
    windowtest::Pump();
    EXPECT_EQ((Lines{L"e:return"}), ew.w.Take());
    EXPECT_TRUE(::IsWindow(hEdit));
    EXPECT_EQ(hEdit, ::GetFocus());
    EXPECT_EQ(CUIString(L"中文"), ew.e->GetText().GetData());

    // SetText while closed only stores.
    ew.ClickAway();
    ew.e->SetText(L"later");
    EXPECT_EQ(Lines{}, ew.w.Take());
    EXPECT_EQ(CUIString(L"later"), ew.e->GetText().GetData());
}

TEST(Edit, PasswordNumberOnlyAndTheDefaultLimit)
{
    EditWindow ew;
    // Password: the native window masks with '*'.
    ew.Click(ew.p);
    const HWND hPassword = ew.p->GetHostWindow();
    ASSERT_NE(nullptr, hPassword);
    EXPECT_NE(0, ::GetWindowLongPtrW(hPassword, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(L'*', wchar_t(::SendMessageW(hPassword, EM_GETPASSWORDCHAR, 0, 0)));
    EXPECT_EQ(L"abcd", WindowText(hPassword));
    // Turning password mode off while open changes only the painting.
    ew.p->SetPassword(false);
    EXPECT_NE(0, ::GetWindowLongPtrW(hPassword, GWL_STYLE) & ES_PASSWORD);
    ew.p->SetPassword(true);

    // Number only: letters are refused by the native window.
    ew.Click(ew.n);
    const HWND hNumber = ew.n->GetHostWindow();
    ASSERT_NE(nullptr, hNumber);
    EXPECT_NE(0, ::GetWindowLongPtrW(hNumber, GWL_STYLE) & ES_NUMBER);
    ew.w.Take();
    Type(hNumber, L"a1b2");
    EXPECT_EQ(CUIString(L"12"), ew.n->GetText().GetData());
    EXPECT_EQ((Lines{L"n:textchanged", L"n:textchanged"}), ew.w.Take());

    // Typing stops at 255 characters; a longer text from the program stays whole.
    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    Type(hEdit, std::wstring(300, L'a'));
    EXPECT_EQ(255, ew.e->GetText().GetLength());
    const std::wstring longText(300, L'b');
    ew.e->SetText(longText.c_str());
    EXPECT_EQ(300, ew.e->GetText().GetLength());
    EXPECT_EQ(longText, WindowText(hEdit));
    ew.ClickAway();
    ew.e->SetText(longText.c_str());
    ew.Click(ew.e);
    ASSERT_NE(nullptr, ew.e->GetHostWindow());
    EXPECT_EQ(longText, WindowText(ew.e->GetHostWindow()));
    EXPECT_EQ(300, ew.e->GetText().GetLength());

    // maxchar 0 lifts the limit; the copy-back keeps a long paste whole.
    ew.e->SetMaxChars(0);
    const std::wstring paste(50000, L'c');
    ::SendMessageW(ew.e->GetHostWindow(), EM_REPLACESEL, TRUE, LPARAM(paste.c_str()));
    EXPECT_EQ(50300, ew.e->GetText().GetLength());
}

TEST(Edit, PasswordPaintsOneMaskCharacterPerCharacter)
{
    CHost host;
    CEditUI* masked = host.Adopt(new CEditUI, RECT{0, 0, 200, 30});
    masked->SetPassword(true);
    masked->SetText(L"ab中d");
    masked->SetTextColor(0xFF000000);
    CEditUI* plain = host.Adopt(new CEditUI, RECT{0, 0, 200, 30});
    plain->SetText(L"****");
    plain->SetTextColor(0xFF000000);
    CCanvas a(200, 30, 0xFFFFFFFF), b(200, 30, 0xFFFFFFFF);
    a.Paint(*masked);
    b.Paint(*plain);
    const auto ink = [](int r, int g, int bl) { return r < 128 && g < 128 && bl < 128; };
    const CCanvas::TMatch ma = a.Find(ink), mb = b.Find(ink);
    EXPECT_GT(ma.count, 0);
    EXPECT_EQ(mb.count, ma.count);
    EXPECT_EQ(mb.box.left, ma.box.left);
    EXPECT_EQ(mb.box.right, ma.box.right);
    masked->Destroy();
    plain->Destroy();
}

TEST(Edit, NativeColoursAreReflected)
{
    struct Row {
        DWORD native;
        DWORD root;
        DWORD expected;  // RGB of the native window's background
        int tolerance;
    };
    const Row rows[] = {
        {0xFF000000, 0xFFFFFFFF, 0x000001, 0},  // black stands in as RGB(0,0,1)
        {0xFF00FF00, 0xFFFFFFFF, 0x00FF00, 0},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF & ::GetSysColor(COLOR_WINDOW), 0},  // the native colours
        {0x800000FF, 0xFFFF0000, 0x7F0080, 2},                                // the window behind at half strength
    };
    for (const Row& row : rows) {
        CEditUI* edit = nullptr;
        CControlWindow w([&](CContainerUI& root) {
            root.SetBkColor(row.root);
            edit = AddFloating(root, new CEditUI, L"e", L"10,10,210,40");
            edit->SetNativeBkColor(row.native);
        });
        const POINT c = Centre(edit->GetPos());
        w.Click(c.x, c.y);
        const HWND hEdit = edit->GetHostWindow();
        ASSERT_NE(nullptr, hEdit);
        ::HideCaret(hEdit);
        CCanvas canvas(192, 24, 0xFF123456);
        ::SendMessageW(hEdit, WM_PRINT, WPARAM(canvas.DC()), PRF_CLIENT | PRF_ERASEBKGND);
        const DWORD got = canvas.At(150, 12) & 0xFFFFFF;
        for (int shift = 0; shift < 24; shift += 8) {
            const int g = int((got >> shift) & 0xFF), e = int((row.expected >> shift) & 0xFF);
            EXPECT_LE(abs(g - e), row.tolerance) << std::hex << "native " << row.native << " got " << got;
        }

        // The colour query itself: text colour and mode only with a colour.
        HDC dc = ::CreateCompatibleDC(nullptr);
        ::SetTextColor(dc, RGB(1, 2, 3));
        ::SetBkMode(dc, OPAQUE);
        const LRESULT brush = ::SendMessageW(w.Hwnd(), WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(hEdit));
        if (row.native == 0xFFFFFFFF) {
            EXPECT_EQ(0, brush);
            EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(dc));
            EXPECT_EQ(OPAQUE, ::GetBkMode(dc));
        } else {
            EXPECT_NE(0, brush);
            // The label's text colour 0 is drawn as RGB(0,0,1).
            EXPECT_EQ(RGB(0, 0, 1), ::GetTextColor(dc));
            EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
        }
        ::DeleteDC(dc);
    }
}

namespace {

// The position changes of one window, as its window procedure sees them.
HWND g_watched = nullptr;
HHOOK g_posHook = nullptr;
std::vector<WINDOWPOS> g_positions;

LRESULT CALLBACK WatchPositions(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && msg->hwnd == g_watched && msg->message == WM_WINDOWPOSCHANGING)
        g_positions.push_back(*reinterpret_cast<const WINDOWPOS*>(msg->lParam));
    return ::CallNextHookEx(g_posHook, code, wParam, lParam);
}

}  // namespace

TEST(Edit, HiddenWhileItsParentScrollsItOutOfView)
{
    CEditUI* edit = nullptr;
    CVerticalLayoutUI* list = nullptr;
    CControlWindow w([&](CContainerUI& root) {
        list = AddFloating(root, new CVerticalLayoutUI, L"list", L"10,10,290,110");
        list->SetAttribute(L"vscrollbar", L"true");
        auto* top = new CLabelUI;
        top->SetFixedHeight(40);
        list->Add(top);
        edit = new CEditUI;
        edit->SetName(L"s");
        edit->SetFixedHeight(30);
        list->Add(edit);
        auto* rest = new CLabelUI;
        rest->SetFixedHeight(200);
        list->Add(rest);
    });
    ASSERT_NE(nullptr, list->GetVerticalScrollBar());
    ASSERT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    const HWND hEdit = edit->GetHostWindow();
    ASSERT_NE(nullptr, hEdit) << "the first Tab stop has the focus";
    EXPECT_EQ(L"14,53,270,77", Text(ClientRectIn(hEdit, w.Hwnd())));

    // Scrolled fully out of view: hidden where it was, never moved. Hiding
    // the focused window moves the keyboard focus to the parent, so the
    // native window then closes; the edit keeps the window's focus.
    g_watched = hEdit;
    g_positions.clear();
    g_posHook = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchPositions, nullptr, ::GetCurrentThreadId());
    list->SetScrollPos(SIZE{0, 80});
    ::UnhookWindowsHookEx(g_posHook);
    ASSERT_FALSE(g_positions.empty());
    EXPECT_NE(0u, g_positions[0].flags & SWP_HIDEWINDOW);
    for (const WINDOWPOS& pos : g_positions)
        EXPECT_TRUE((pos.flags & SWP_NOMOVE) != 0 || (pos.x == 14 && pos.y == 53)) << pos.x << "," << pos.y;
    EXPECT_FALSE(::IsWindow(hEdit) && ::IsWindowVisible(hEdit));
    EXPECT_EQ(edit, w.Manager().GetFocus());

    // Partly back: a click opens it over the visible part only.
    list->SetScrollPos(SIZE{0, 50});
    w.Click(100, 20);
    windowtest::Pump();
    const HWND hPart = edit->GetHostWindow();
    ASSERT_NE(nullptr, hPart);
    EXPECT_EQ(L"14,10,270,27", Text(ClientRectIn(hPart, w.Hwnd()))) << "cut at the list's top";

    // Hiding the list hides the edit's window too (the focus leaves it).
    list->SetVisible(false);
    EXPECT_FALSE(::IsWindow(hPart) && ::IsWindowVisible(hPart));
}

TEST(Edit, AClickAfterAnotherApplicationHadTheFocusOpensItAgain)
{
    EditWindow ew;
    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    ew.w.recorder.Take();

    // Another top-level window takes the keyboard focus.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 50, 100, 100, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    ::SetForegroundWindow(other);
    ::SetFocus(other);
    windowtest::Pump();
    EXPECT_FALSE(::IsWindow(hEdit));
    EXPECT_EQ(nullptr, ew.e->GetHostWindow());
    EXPECT_TRUE(ew.e->IsFocused()) << "the window's focus stays on the edit";

    ::DestroyWindow(other);
    ::SetForegroundWindow(ew.w.Hwnd());
    windowtest::Pump();
    ew.Click(ew.e);
    ASSERT_NE(nullptr, ew.e->GetHostWindow());
    EXPECT_EQ(ew.e->GetHostWindow(), ::GetFocus());
    for (const std::wstring& line : ew.w.recorder.Take())
        EXPECT_EQ(std::wstring::npos, line.find(L"setfocus")) << "no new focus event was needed: " << line;
}

TEST(Edit, DestroyedWhileOpenLeavesNoWindowBehind)
{
    {
        EditWindow ew;
        ew.Click(ew.e);
        const HWND hEdit = ew.e->GetHostWindow();
        ASSERT_NE(nullptr, hEdit);
        auto* root = static_cast<CContainerUI*>(ew.w.Manager().GetRoot());
        ASSERT_TRUE(root->Remove(ew.e));
        EXPECT_FALSE(::IsWindow(hEdit));
        EXPECT_EQ(nullptr, ew.w.Manager().GetFocus());
        EXPECT_FALSE(ew.w.Manager().RemoveNativeWindow(hEdit));
        windowtest::Pump();
        // The window goes on working.
        ew.Click(ew.p);
        EXPECT_NE(nullptr, ew.p->GetHostWindow());
    }
    {
        // The whole window closes while the edit is open.
        EditWindow ew;
        ew.Click(ew.e);
        const HWND hEdit = ew.e->GetHostWindow();
        ASSERT_NE(nullptr, hEdit);
        ::DestroyWindow(ew.w.Hwnd());
        windowtest::Pump();
        EXPECT_FALSE(::IsWindow(hEdit));
        EXPECT_EQ(nullptr, ew.e->GetHostWindow());
    }
}

namespace {

HHOOK g_hook = nullptr;
int g_refused = 0;

// Refuses the creation of every edit native window.
LRESULT CALLBACK RefuseEditWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        wchar_t cls[32] = {};
        ::GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 32);
        if (wcscmp(cls, L"EditWnd") == 0) {
            ++g_refused;
            return 1;
        }
    }
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

TEST(Edit, ANativeWindowThatCannotBeCreatedLeavesNothingAttached)
{
    EditWindow ew;
    g_hook = ::SetWindowsHookExW(WH_CBT, RefuseEditWindows, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, g_hook);
    ew.Click(ew.e);
    ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    EXPECT_GE(g_refused, 1);
    EXPECT_EQ(nullptr, ew.e->GetHostWindow());
    EXPECT_TRUE(ew.e->IsFocused());
    // Nothing stays attached: the next press opens a window.
    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    EXPECT_EQ(hEdit, ::GetFocus());
    Type(hEdit, L"y");
    EXPECT_EQ(CUIString(L"xy"), ew.e->GetText().GetData());
}

TEST(Edit, AttributesAndTheLayoutTag)
{
    const TControlTag* tag = CDialogBuilder::FindTag(L"Edit");
    ASSERT_NE(nullptr, tag);
    CControlUI* made = tag->pfnCreate();
    auto* edit = static_cast<CEditUI*>(made->QueryByName(L"Edit"));
    ASSERT_EQ(made, edit);
    EXPECT_STREQ(L"Edit", edit->GetTypeName());
    EXPECT_NE(nullptr, edit->QueryByName(L"Label"));
    // Defaults.
    EXPECT_EQ(255u, edit->GetMaxChars());
    EXPECT_EQ(L'*', edit->GetPasswordChar());
    EXPECT_EQ(0xFFFFFFFFu, edit->GetNativeBkColor());
    EXPECT_EQ(L"4,3,4,3", Text(edit->GetTextPadding()));
    EXPECT_EQ(UINT(DT_VCENTER | DT_SINGLELINE), edit->GetTextStyle());
    EXPECT_EQ(ControlFlagTabStop | ControlFlagCursor, edit->GetInputFlags());

    edit->ApplyAttributes(L"readonly=\"true\" numberonly=\"true\" password=\"true\" autoselall=\"true\" "
                          L"maxchar=\"12\" nativebkcolor=\"#80112233\"");
    EXPECT_TRUE(edit->IsReadOnly());
    EXPECT_EQ(UINT(ES_NUMBER), edit->GetEditStyle());
    EXPECT_TRUE(edit->IsPassword());
    EXPECT_TRUE(edit->IsAutoSelectAll());
    EXPECT_EQ(12u, edit->GetMaxChars());
    EXPECT_EQ(0x80112233u, edit->GetNativeBkColor());
    // Only the exact text "true" turns a flag on.
    edit->ApplyAttributes(L"readonly=\"TRUE\" numberonly=\"1\" password=\"yes\"");
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_EQ(0u, edit->GetEditStyle());
    EXPECT_FALSE(edit->IsPassword());
    // Other names are the label's.
    edit->SetAttribute(L"textcolor", L"#FF00FF00");
    EXPECT_EQ(0xFF00FF00u, edit->GetTextColor());

    edit->SetEnabled(false);
    EXPECT_EQ(0u, edit->GetInputFlags());
    made->Destroy();
}

TEST(Edit, InALayeredWindowTheNativeWindowDrawsItsOwnCaret)
{
    EditWindow ew;
    ew.w.Manager().SetLayered(true);
    ASSERT_TRUE(ew.w.Manager().IsLayered());
    ew.ClickAway();
    ew.e->SetText(L"");
    ew.Click(ew.e);
    const HWND hEdit = ew.e->GetHostWindow();
    ASSERT_NE(nullptr, hEdit);
    POINT caret = {0, 0};
    ASSERT_TRUE(::GetCaretPos(&caret));
    const auto print = [&](CCanvas& canvas) {
        ::SendMessageW(hEdit, WM_PRINT, WPARAM(canvas.DC()), PRF_CLIENT | PRF_ERASEBKGND);
    };
    // The caret timer's tick turns the drawn caret on: a black line (drawn
    // as RGB(0,0,1)) at the caret from one pixel below the top to one above
    // the bottom.
    const auto column = [&](CCanvas& canvas) {
        int n = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            if ((canvas.At(caret.x, y) & 0xFFFFFF) == 0x000001) ++n;
        return n;
    };
    CCanvas off(192, 24, 0xFFFFFFFF);
    print(off);
    ::SendMessageW(hEdit, WM_TIMER, 20, 0);
    CCanvas on(192, 24, 0xFFFFFFFF);
    print(on);
    EXPECT_EQ(22, column(on) - column(off)) << "caret at " << caret.x << "," << caret.y;
    // Not while the edit is disabled.
    ew.e->SetEnabled(false);
    CCanvas disabled(192, 24, 0xFFFFFFFF);
    print(disabled);
    EXPECT_EQ(column(off), column(disabled));
    ew.e->SetEnabled(true);
    // The next tick turns it off again.
    ::SendMessageW(hEdit, WM_TIMER, 20, 0);
    CCanvas again(192, 24, 0xFFFFFFFF);
    print(again);
    EXPECT_EQ(column(off), column(again));
}
