// The clipboard round trip. The clipboard is machine-wide, so this program
// runs alone and empties it afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ImportPatch.h"
#include "TestDeadline.h"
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

// The clipboard's wait for a free clipboard, seen from the test: every
// refused OpenClipboard is counted, and its one-second bound reads a clock
// (GetTickCount, through this program's import table) that stands still
// until the test moves it. So the wait lasts as long as the test needs and
// ends when the test says, whatever the machine's speed.
std::atomic<DWORD> g_clock{0};
std::atomic<int> g_refusals{0};
BOOL(WINAPI* g_openClipboard)(HWND) = nullptr;

DWORD WINAPI StillClock()
{
    return g_clock.load();
}

BOOL WINAPI CountingOpenClipboard(HWND owner)
{
    const BOOL opened = g_openClipboard(owner);
    if (!opened) ++g_refusals;
    return opened;
}

class ClipboardWaitSeam {
public:
    ClipboardWaitSeam()
    {
        g_clock = 1000000;
        g_refusals = 0;
        tickCount_ = vexatest::PatchImport("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&StillClock));
        void* open =
            vexatest::PatchImport("user32.dll", "OpenClipboard", reinterpret_cast<void*>(&CountingOpenClipboard));
        g_openClipboard = reinterpret_cast<BOOL(WINAPI*)(HWND)>(open);
    }
    ~ClipboardWaitSeam()
    {
        if (tickCount_) vexatest::PatchImport("kernel32.dll", "GetTickCount", tickCount_);
        if (g_openClipboard)
            vexatest::PatchImport("user32.dll", "OpenClipboard", reinterpret_cast<void*>(g_openClipboard));
    }
    bool Ready() const { return tickCount_ && g_openClipboard; }
    ClipboardWaitSeam(const ClipboardWaitSeam&) = delete;
    ClipboardWaitSeam& operator=(const ClipboardWaitSeam&) = delete;

private:
    void* tickCount_ = nullptr;
};

// Waits (for what must happen) until the setter has been refused more than
// before times.
bool RefusedAgain(int before)
{
    const vexatest::MustHappen wait;
    while (g_refusals.load() <= before) {
        if (wait.Over()) return false;
        Sleep(wait.Slice(10));
    }
    return true;
}

// Another window of this process holds the clipboard open: for a moment
// (as the system's clipboard sync does after every change) the text is set
// once it is let go; for good, setting it fails once its second is over.
TEST(Clipboard, WaitsForAClipboardTakenForAMomentOnly)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go while the setter waits" : "kept past its second");
        ClipboardWaitSeam seam;
        ASSERT_TRUE(seam.Ready());
        ASSERT_TRUE(OpenClipboard(owner));
        bool result = !letGo;
        std::thread setter([&] { result = SetClipboardText(L"x"); });
        // The setter is refused while the clipboard is held, and keeps trying.
        EXPECT_TRUE(RefusedAgain(1)) << "the setter gave up within its second";
        if (letGo) {
            CloseClipboard();
        } else {
            // Each try is refused before its bound is looked at: a second
            // refusal shows that the bound let it go on.
            g_clock += 999;
            EXPECT_TRUE(RefusedAgain(g_refusals.load() + 1)) << "the setter gave up before its second was over";
            g_clock += 1;
        }
        setter.join();
        if (!letGo) CloseClipboard();
        EXPECT_EQ(letGo, result);
        if (letGo) {
            EXPECT_EQ(L"x", ClipboardText());
        }
    }
    DestroyWindow(owner);
}

}  // namespace
