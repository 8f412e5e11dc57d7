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
    if (!OpenClipboardWhenFree(nullptr)) return L"<cannot open>";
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
    if (OpenClipboardWhenFree(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Another window of this process holds the clipboard open: for a moment
// (as the system's clipboard sync does after every change) the text is set
// once it is let go; for good, setting it fails.
TEST(Clipboard, WaitsForAClipboardTakenForAMomentOnly)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go after 200 ms" : "kept");
        ASSERT_TRUE(OpenClipboard(owner));
        HANDLE tried = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        bool result = !letGo;
        std::thread setter([&] {
            SetEvent(tried);
            result = SetClipboardText(L"x");
        });
        WaitForSingleObject(tried, INFINITE);
        if (letGo) {
            Sleep(200);  // the setter is refused meanwhile
            CloseClipboard();
        }
        setter.join();
        if (!letGo) CloseClipboard();
        CloseHandle(tried);
        EXPECT_EQ(letGo, result);
        if (letGo) {
            EXPECT_EQ(L"x", ClipboardText());
        }
    }
    DestroyWindow(owner);
}

}  // namespace
