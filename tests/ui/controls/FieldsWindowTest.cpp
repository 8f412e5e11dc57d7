// One real window built from a layout with the fields a user types into:
// an edit, a password edit, a notice rich edit with a link, a rich edit
// showing its tip, and a date field. Checked on the off-screen pixels; held
// on screen for a person when VEXA_HOLD_WINDOW_MS is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "test_support.h"
#include "ui/controls/DateTime.h"
#include "ui/controls/Edit.h"
#include "ui/controls/RichEdit.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

DWORD Rgb(const std::vector<DWORD>& px, int width, int x, int y)
{
    return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// Pixels inside a rectangle that the predicate accepts.
template <class Pred>
int Count(const std::vector<DWORD>& px, int width, RECT rc, Pred pred)
{
    int n = 0;
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
        for (int x = rc.left + 1; x < rc.right - 1; ++x) {
            const DWORD c = Rgb(px, width, x, y);
            if (pred(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF))) ++n;
        }
    return n;
}

// Real X input on the test display through xdotool (a Linux program: Wine
// gives back no handle to wait on, so the caller waits for the effect).
bool XTool(const std::wstring& arguments)
{
    std::wstring command = L"Z:\\usr\\bin\\xdotool " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    return true;
}

POINT ScreenCentre(HWND window, const RECT& rc)
{
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(window, &pt);
    return pt;
}

std::wstring XY(POINT pt)
{
    return std::to_wstring(pt.x) + L" " + std::to_wstring(pt.y);
}

}  // namespace

TEST(FieldsWindow, EveryFieldFromTheLayout)
{
    ASSERT_TRUE(::SetCurrentDirectoryW(vexatest::SourcePath(L"tests/ui/controls/data").c_str()));
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    windowtest::CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"fields_window.xml", nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"Vexa fields", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& m = window.manager;
    ASSERT_NE(nullptr, m.GetRoot()) << "the layout was read";
    window.CenterWindow();

    const struct {
        const wchar_t* name;
        const wchar_t* type;
    } kinds[] = {{L"account", L"Edit"},
                 {L"password", L"Edit"},
                 {L"notice", L"RichEdit"},
                 {L"message", L"RichEdit"},
                 {L"date", L"DateTime"}};
    for (const auto& k : kinds) {
        CControlUI* c = m.FindControlByName(k.name);
        ASSERT_NE(nullptr, c) << k.name;
        EXPECT_STREQ(k.type, c->GetTypeName());
    }
    auto* account = static_cast<CEditUI*>(m.FindControlByName(L"account"));
    auto* password = static_cast<CEditUI*>(m.FindControlByName(L"password"));
    auto* notice = static_cast<CRichEditUI*>(m.FindControlByName(L"notice"));
    auto* message = static_cast<CRichEditUI*>(m.FindControlByName(L"message"));
    EXPECT_TRUE(password->IsPassword());
    EXPECT_EQ(UINT(ES_MULTILINE | ES_READONLY), notice->GetWinStyle());
    EXPECT_EQ(CUIString(L"请输入您的问题"), message->GetTipValue().GetData());

    // The notice as the client writes it: a text, then a link formatted as one.
    notice->SetText(L"新版本已发布，");
    const long start = notice->GetTextLength();
    notice->AppendText(L"点击查看详情");
    notice->SetSel(start, notice->GetTextLength());
    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_LINK | CFM_COLOR | CFM_UNDERLINE;
    cf.dwEffects = CFE_LINK | CFE_UNDERLINE;
    cf.crTextColor = RGB(0x2F, 0x80, 0xED);
    EXPECT_TRUE(notice->SetSelectionCharFormat(cf));
    notice->SetSelNone();
    notice->SetEventMask(notice->GetEventMask() | ENM_LINK);

    window.Show(true, true);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();
    // The first field took the focus and opened its native window.
    ASSERT_NE(nullptr, account->GetHostWindow());
    EXPECT_EQ(account->GetHostWindow(), ::GetFocus());
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();

    ASSERT_NE(nullptr, m.GetOffscreenBitmap());
    int width = 0, height = 0;
    const std::vector<DWORD> px = windowtest::ReadPixels(m.GetOffscreenBitmap(), width, height);
    ASSERT_EQ(380, width);
    ASSERT_EQ(400, height);
    // The password is masked: ink in the field (thin, anti-aliased marks).
    const auto dark = [](int r, int g, int b) { return r < 200 && g < 200 && b < 200; };
    EXPECT_GT(Count(px, width, password->GetPos(), dark), 20);
    // The link in its blue, the tip in its grey.
    const auto blue = [](int r, int g, int b) { return b > 180 && r < 120 && g < 170; };
    EXPECT_GT(Count(px, width, notice->GetPos(), blue), 20);
    const auto tipGrey = [](int r, int g, int b) { return r == 0x8E && g == 0x8E && b == 0x8E; };
    EXPECT_GT(Count(px, width, message->GetPos(), tipGrey), 5);
    // The date field shows today's date.
    SYSTEMTIME today = {};
    ::GetLocalTime(&today);
    wchar_t date[16] = {};
    swprintf(date, 16, L"%4d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
    EXPECT_EQ(CUIString(date), m.FindControlByName(L"date")->GetText().GetData());
    EXPECT_GT(Count(px, width, m.FindControlByName(L"date")->GetPos(), dark), 20);
    EXPECT_EQ(0xFFFFFFu, Rgb(px, width, 30, 42)) << "the edit's white field";

    // A real click and real keys from the X server reach the empty rich
    // edit through the window's message filter; the account edit closes.
    const POINT toMessage = ScreenCentre(window.GetHWND(), message->GetPos());
    ASSERT_TRUE(XTool(L"mousemove " + XY(toMessage) + L" click 1 sleep 0.5 type hi"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return message->GetText() == L"hi"; }))
        << "text: " << std::wstring(message->GetText().GetData());
    EXPECT_TRUE(message->IsFocused());
    EXPECT_EQ(nullptr, account->GetHostWindow());

    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));
}
