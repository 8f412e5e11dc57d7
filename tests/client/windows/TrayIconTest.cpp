// The tray icon's record as the shell receives it: the full record size,
// the fixed id, flags and callback message, and a tip cut to what fits; and
// what a restarted shell gets back: the icon while it is meant to be there,
// nothing once it was removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "client/windows/TrayIcon.h"

namespace {

HWND MessageWindow()
{
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(TrayIconRecord, HoldsTheFixedFieldsAndATipCutToFit)
{
    HWND window = MessageWindow();
    ASSERT_NE(nullptr, window);
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {{8, 8}, {127, 127}, {128, 127}, {300, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TrayIcon tray;
        EXPECT_EQ(RegisterWindowMessageW(L"TaskbarCreated"), tray.TaskbarCreatedMessage());
        std::wstring tip(c.length, L'v');
        tray.Add(tip.c_str(), window);
        const NOTIFYICONDATAW& record = tray.Record();
        EXPECT_EQ(sizeof(NOTIFYICONDATAW), record.cbSize);
        EXPECT_EQ(window, record.hWnd);
        EXPECT_EQ(1000u, record.uID);
        EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), record.uFlags);
        EXPECT_EQ(2034u, record.uCallbackMessage);
        EXPECT_EQ(c.kept, wcslen(record.szTip));
        EXPECT_EQ(tip.substr(0, c.kept), std::wstring(record.szTip));
        tray.Remove();
        // Removing keeps the record for a shell restart.
        EXPECT_EQ(1000u, tray.Record().uID);
        EXPECT_EQ(c.kept, wcslen(tray.Record().szTip));
    }
    DestroyWindow(window);
}

// Whether the shell holds the icon of that window: only an icon it holds
// can be modified.
bool ShellHolds(HWND window)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = TrayIcon::kIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST(TrayIconRecord, ARemovedIconStaysAwayWhenTheShellRestartsUntilItIsAddedAgain)
{
    HWND window = MessageWindow();
    ASSERT_NE(nullptr, window);
    enum class Step { Add, Remove, ShellLost, Readd };
    const struct {
        const char* what;
        Step step;
        bool held;
    } steps[] = {
        {"the shell restarts before the first add", Step::Readd, false},
        {"signed in", Step::Add, true},
        {"the shell restarts", Step::ShellLost, false},
        {"and says so", Step::Readd, true},
        {"signed out", Step::Remove, false},
        {"the shell restarts while signed out", Step::Readd, false},
        {"removed twice", Step::Remove, false},
        {"and says so again", Step::Readd, false},
        {"signed in again", Step::Add, true},
        {"the shell restarts again", Step::ShellLost, false},
        {"and says so", Step::Readd, true},
        {"closing", Step::Remove, false},
    };
    TrayIcon tray;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.step) {
        case Step::Add:
            tray.Add(L"Vexa VPN", window);
            break;
        case Step::Remove:
            tray.Remove();
            break;
        case Step::ShellLost: {
            NOTIFYICONDATAW data = {};
            data.cbSize = sizeof(data);
            data.hWnd = window;
            data.uID = TrayIcon::kIconId;
            ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
            break;
        }
        case Step::Readd:
            tray.Readd();
            break;
        }
        EXPECT_EQ(s.held, ShellHolds(window));
    }
    DestroyWindow(window);
}

}  // namespace
