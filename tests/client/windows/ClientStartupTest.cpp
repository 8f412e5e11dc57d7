// The client's start-up and end as a user and the system see them: one
// client at a time, the loading page's close, the caption band and the
// rounded frame, no maximise, the log folder, a window that cannot be
// created, and the system proxy at start and exit.
#include <windowsx.h>

#include "ClientFixture.h"

namespace clienttest {
namespace {

using ClientStartupTest = ClientFixture;

bool Visible(const vexatest::ControlState& s)
{
    return s.found && s.visible;
}
// Shown and placed: the first layout comes with the window's first paint,
// and until then every control sits at (0, 0) and the hit test finds none.
bool LaidOut(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

LRESULT HitTest(HWND window, POINT client)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y), SMTO_NORMAL,
                        vexatest::MustHappenBound(), &result);
    return static_cast<LRESULT>(result);
}

TEST_F(ClientStartupTest, ASecondStartRaisesTheHiddenClientAndLeavesNoLogLine)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    // The close command of the main page only hides the window.
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(window); }));
    Sleep(300);
    EXPECT_TRUE(Running());
    EXPECT_EQ(1, TrayIconCount());

    HANDLE second = StartSecondClient();
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(vexatest::WaitForObject(second));
    DWORD code = 1;
    GetExitCodeProcess(second, &code);
    CloseHandle(second);
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_FALSE(IsIconic(window));
    // Raised, not left above every other window.
    EXPECT_EQ(0, GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(1, TrayIconCount());

    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(Installed(L"log.txt"), entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("ver:1.0.5", entries[0]);
}

TEST_F(ClientStartupTest, TheLoadingPageFrameCannotBeMaximisedAndItsCloseEndsTheProgram)
{
    HoldStatus();
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(driver.WaitForControl(window, L"loading_page", &LaidOut));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(0, GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    RECT before = {};
    GetWindowRect(window, &before);
    EXPECT_EQ(708, before.right - before.left);
    EXPECT_EQ(568, before.bottom - before.top);

    // The rounded region: the corner pixel is outside, the middle inside.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(COMPLEXREGION, GetWindowRgn(window, region));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 707, 567));
    EXPECT_TRUE(PtInRegion(region, 354, 284));
    EXPECT_TRUE(PtInRegion(region, 354, 0));
    DeleteObject(region);

    // The caption band: 48 pixels, a caption over inert controls only. The
    // page is visible before its first layout; the hit test needs the layout.
    ASSERT_TRUE(driver.WaitForControl(window, L"loading_close_btn", &LaidOut));
    const vexatest::ControlState close = driver.Query(window, L"loading_close_btn");
    EXPECT_EQ(HTCAPTION, HitTest(window, POINT{300, 20}));
    EXPECT_EQ(HTCLIENT, HitTest(window, POINT{(close.pos.left + close.pos.right) / 2, 20}));
    EXPECT_EQ(HTCLIENT, HitTest(window, POINT{300, 48}));
    EXPECT_EQ(HTCLIENT, HitTest(window, POINT{300, 300}));

    // No maximise: neither a double click on the caption nor the command.
    PostMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(before.left + 300, before.top + 20));
    PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE | HTCAPTION, 0);
    Sleep(500);
    RECT after = {};
    GetWindowRect(window, &after);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_TRUE(EqualRect(&before, &after));

    // The shell restarting before the icon was ever shown adds nothing.
    PostMessageW(window, vexatest::ClientDriver::TaskbarCreated(), 0, 0);
    Sleep(500);
    EXPECT_EQ(0, TrayIconCount());

    // Closing while the client still loads ends it.
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_EQ(0u, WaitForExit());
}

TEST_F(ClientStartupTest, AWindowThatCannotBeCreatedStillEndsCleanly)
{
    ASSERT_TRUE(StartClient(L"", {{L"VEXA_PROBE_FAIL_CREATE", L"CMainWnd"}}));
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_EQ(nullptr, FindWindowW(L"CMainWnd", L"Vexa VPN"));
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(Installed(L"log.txt"), entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("ver:1.0.5", entries[0]);
}

TEST_F(ClientStartupTest, AFolderNamedLikeTheLogGoesOnlyWhenEmpty)
{
    const struct {
        bool withFile;
        bool logWritten;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withFile ? "folder with a file" : "empty folder");
        const std::wstring folder = Installed(L"log.txt");
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring kept = folder + L"\\keep.txt";
        if (c.withFile) {
            HANDLE f = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, f);
            CloseHandle(f);
        }
        HoldStatus();
        ASSERT_TRUE(StartClient());
        HWND window = MainWindow();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
        ASSERT_EQ(0u, WaitForExit());
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (c.logWritten) {
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
            EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
            std::vector<std::string> entries;
            ASSERT_TRUE(DecryptLog(folder, entries));
            ASSERT_EQ(1u, entries.size());
            EXPECT_EQ("ver:1.0.5", entries[0]);
            DeleteFileW(folder.c_str());
        } else {
            EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(kept.c_str()));
            DeleteFileW(kept.c_str());
            RemoveDirectoryW(folder.c_str());
        }
    }
}

TEST_F(ClientStartupTest, OnlyTheClientsOwnProxyIsClearedAtStartAndExit)
{
    // Another program's proxy stays; a proxy of a client that crashed goes.
    const struct {
        const wchar_t* server;
        bool cleared;
    } cases[] = {{L"127.0.0.1:3128", false}, {L"127.0.0.1:10709", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        ASSERT_TRUE(SetLanProxy(c.server));
        HoldStatus();
        ASSERT_TRUE(StartClient());
        HWND window = MainWindow();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(driver.WaitForControl(window, L"loading_page", &Visible));
        EXPECT_EQ(!c.cleared, QueryLanProxy().enabled);
        // Set again while the client runs: its exit clears its own proxy again.
        ASSERT_TRUE(SetLanProxy(c.server));
        ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
        ASSERT_EQ(0u, WaitForExit());
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
        const LanProxy proxy = QueryLanProxy();
        EXPECT_EQ(!c.cleared, proxy.enabled);
        if (!c.cleared) {
            EXPECT_EQ(c.server, proxy.server);
        }
        ASSERT_TRUE(SetLanProxy(L""));
    }
}

}  // namespace
}  // namespace clienttest
