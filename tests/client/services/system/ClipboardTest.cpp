// The clipboard round trip. The clipboard is machine-wide, so this program
// runs alone and empties it afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "client/services/system/Clipboard.h"

namespace {

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"<cannot open>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    } else {
        text = L"<no text>";
    }
    CloseClipboard();
    return text;
}

TEST(Clipboard, TextRoundTrips)
{
    const std::wstring cases[] = {
        L"https://vexa.example/invite?code=AB12&x=1",
        L"邀请码：ABC123\r\n第二行",
        L"",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_TRUE(SetClipboardText(text));
        EXPECT_EQ(ClipboardText(), text);
    }
    // Leave the clipboard empty.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

TEST(Clipboard, BusyClipboardFails)
{
    // Another window of this process holds it open.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    bool result = true;
    std::thread([&result] { result = SetClipboardText(L"x"); }).join();
    CloseClipboard();
    DestroyWindow(owner);
    EXPECT_FALSE(result);
}

}  // namespace
