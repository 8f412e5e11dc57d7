// The date field in a real window with the system date picker: today's
// date at first, a picked date taken back when the picker loses the focus,
// Escape keeps the text, Delete empties it (and the next picker starts at
// today), the picker hides when its field is scrolled out of view, and a
// field destroyed while its picker is open leaves no window behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/DateTime.h"
#include "ui/controls/Label.h"
#include "ui/controls/VerticalLayout.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

std::wstring Text(const CUIString& s)
{
    return s.GetData();
}

std::wstring DateText(const SYSTEMTIME& st)
{
    wchar_t text[32] = {};
    swprintf(text, 32, L"%4d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    return text;
}

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    return st;
}

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A window with the date field "d" (the first Tab stop, so its picker opens
// at the first paint) and an inert area to click away to.
struct DateWindow {
    DateWindow()
        : w([&](CContainerUI& root) {
              d = AddFloating(root, new CDateTimeUI, L"d", L"10,10,210,40");
              AddFloating(root, new CControlUI, L"x", L"10,150,290,190");
          })
    {
    }
    void ClickField()
    {
        const POINT pt = Centre(d->GetPos());
        w.Click(pt.x, pt.y);
        windowtest::Pump();
    }
    void ClickAway()
    {
        w.Click(150, 170);
        windowtest::Pump();
    }
    // A key pressed and released in the picker.
    void Key(WPARAM vk)
    {
        const HWND hPicker = d->GetHostWindow();
        ::PostMessageW(hPicker, WM_KEYDOWN, vk, 1);
        ::PostMessageW(hPicker, WM_KEYUP, vk, 0xC0000001);
        windowtest::Pump();
    }
    void Pick(SYSTEMTIME st) { ::SendMessageW(d->GetHostWindow(), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st)); }

    CDateTimeUI* d = nullptr;
    CControlWindow w;
};

}  // namespace

TEST(DateTime, ANewFieldShowsTodaysDate)
{
    SYSTEMTIME before = {}, after = {};
    ::GetLocalTime(&before);
    CDateTimeUI field;
    ::GetLocalTime(&after);
    const std::wstring text = Text(field.GetText());
    EXPECT_TRUE(text == DateText(before) || text == DateText(after)) << text;
    EXPECT_EQ(10u, text.size());
    EXPECT_EQ(L'-', text[4]);
    EXPECT_EQ(L'-', text[7]);
    EXPECT_EQ(int(DateTimeEditing), field.GetUpdateMode());
    EXPECT_STREQ(L"DateTime", field.GetTypeName());
    EXPECT_EQ(&field, field.QueryByName(L"DateTime"));
    EXPECT_NE(nullptr, field.QueryByName(L"Label"));
    EXPECT_EQ(ControlFlagTabStop, field.GetInputFlags());
    const TControlTag* tag = CDialogBuilder::FindTag(L"DateTime");
    ASSERT_NE(nullptr, tag);
    CControlUI* made = tag->pfnCreate();
    EXPECT_NE(nullptr, made->QueryByName(L"DateTime"));
    made->Destroy();
}

TEST(DateTime, APickedDateIsTakenWhenThePickerLosesTheFocus)
{
    DateWindow dw;
    const HWND hPicker = dw.d->GetHostWindow();
    ASSERT_NE(nullptr, hPicker) << "the first Tab stop opens its picker";
    wchar_t cls[32] = {};
    ::GetClassNameW(hPicker, cls, 32);
    EXPECT_STREQ(L"DateTimeWnd", cls);
    EXPECT_EQ(dw.w.Hwnd(), ::GetParent(hPicker));
    EXPECT_EQ(hPicker, ::GetFocus());
    RECT rc = {};
    ::GetWindowRect(hPicker, &rc);
    ::MapWindowPoints(nullptr, dw.w.Hwnd(), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(10, rc.top);
    EXPECT_EQ(210, rc.right);
    EXPECT_EQ(40, rc.bottom);
    // The picker starts at the field's date.
    SYSTEMTIME shown = {};
    ::SendMessageW(hPicker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    EXPECT_EQ(Text(dw.d->GetText()), DateText(shown));

    dw.Pick(Date(2024, 3, 5));
    dw.ClickAway();
    EXPECT_FALSE(::IsWindow(hPicker));
    EXPECT_EQ(nullptr, dw.d->GetHostWindow());
    EXPECT_EQ(L"2024-03-05", Text(dw.d->GetText()));
    EXPECT_EQ(2024, dw.d->GetTime().wYear);

    // Reopened on the stored date.
    dw.ClickField();
    ASSERT_NE(nullptr, dw.d->GetHostWindow());
    ::SendMessageW(dw.d->GetHostWindow(), DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    EXPECT_EQ(L"2024-03-05", DateText(shown));
    // Tab to nowhere else: the focus leaves through the manager as well.
    dw.Pick(Date(2025, 12, 31));
    dw.ClickAway();
    EXPECT_EQ(L"2025-12-31", Text(dw.d->GetText()));
}

TEST(DateTime, EscapeKeepsTheTextDeleteEmptiesIt)
{
    DateWindow dw;
    ASSERT_NE(nullptr, dw.d->GetHostWindow());
    dw.Pick(Date(2024, 3, 5));
    dw.ClickAway();
    ASSERT_EQ(L"2024-03-05", Text(dw.d->GetText()));

    // Escape: the picker closes, the text stays.
    dw.ClickField();
    HWND hPicker = dw.d->GetHostWindow();
    ASSERT_NE(nullptr, hPicker);
    dw.Pick(Date(2030, 1, 2));
    dw.Key(VK_ESCAPE);
    EXPECT_FALSE(::IsWindow(hPicker));
    EXPECT_EQ(L"2024-03-05", Text(dw.d->GetText()));
    dw.ClickAway();
    EXPECT_EQ(L"2024-03-05", Text(dw.d->GetText()));

    // Delete (and Backspace): the text empties; the stored date stays.
    for (WPARAM vk : {WPARAM(VK_DELETE), WPARAM(VK_BACK)}) {
        dw.d->SetText(L"2024-03-05");
        dw.ClickField();
        hPicker = dw.d->GetHostWindow();
        ASSERT_NE(nullptr, hPicker);
        dw.Key(vk);
        EXPECT_FALSE(::IsWindow(hPicker));
        EXPECT_EQ(L"", Text(dw.d->GetText()));
        EXPECT_EQ(2024, dw.d->GetTime().wYear);
        dw.ClickAway();
        EXPECT_EQ(L"", Text(dw.d->GetText()));
    }

    // The next picker of an empty field starts at today's date.
    dw.ClickField();
    ASSERT_NE(nullptr, dw.d->GetHostWindow());
    SYSTEMTIME today = {}, shown = {};
    ::GetLocalTime(&today);
    ::SendMessageW(dw.d->GetHostWindow(), DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    EXPECT_EQ(DateText(today), DateText(shown));
}

TEST(DateTime, ThePickerHidesWhenItsFieldIsScrolledOutOfView)
{
    CDateTimeUI* field = nullptr;
    CVerticalLayoutUI* list = nullptr;
    CControlWindow w([&](CContainerUI& root) {
        list = AddFloating(root, new CVerticalLayoutUI, L"list", L"10,10,290,110");
        list->SetAttribute(L"vscrollbar", L"true");
        auto* top = new CLabelUI;
        top->SetFixedHeight(40);
        list->Add(top);
        field = new CDateTimeUI;
        field->SetFixedHeight(30);
        list->Add(field);
        auto* rest = new CLabelUI;
        rest->SetFixedHeight(200);
        list->Add(rest);
    });
    const HWND hPicker = field->GetHostWindow();
    ASSERT_NE(nullptr, hPicker);
    EXPECT_TRUE(::IsWindowVisible(hPicker));
    list->SetScrollPos(SIZE{0, 80});
    // Hidden (and, having lost the keyboard focus with it, closed).
    EXPECT_FALSE(::IsWindow(hPicker) && ::IsWindowVisible(hPicker));
}

TEST(DateTime, AFieldDestroyedWhileItsPickerIsOpenLeavesNoWindow)
{
    {
        DateWindow dw;
        const HWND hPicker = dw.d->GetHostWindow();
        ASSERT_NE(nullptr, hPicker);
        auto* root = static_cast<CContainerUI*>(dw.w.Manager().GetRoot());
        ASSERT_TRUE(root->Remove(dw.d));
        EXPECT_FALSE(::IsWindow(hPicker));
        EXPECT_FALSE(dw.w.Manager().RemoveNativeWindow(hPicker));
        windowtest::Pump();
    }
    {
        DateWindow dw;
        const HWND hPicker = dw.d->GetHostWindow();
        ASSERT_NE(nullptr, hPicker);
        ::DestroyWindow(dw.w.Hwnd());
        windowtest::Pump();
        EXPECT_FALSE(::IsWindow(hPicker));
        EXPECT_EQ(nullptr, dw.d->GetHostWindow());
    }
}
