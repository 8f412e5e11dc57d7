// The notification-area icon of the signed-in client, checked in the shell
// from this process: added with the main view, lost and re-added when the
// shell restarts (but not while signed out), its menu with the routing
// switch's check mark, and the exit through it, also while a box of the main
// window is open, and the menu of a sign-in that ends going with it.
#include "ApiService.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

const UINT kTrayMessage = 2034;
const UINT kTrayId = 1000;

using ClientTrayTest = ClientFixture;

// Opens the tray menu as a right click on the icon does, reads it through
// the probe and picks the item at index (or cancels with -1) by keys.
std::vector<vexatest::MenuItem> UseTrayMenu(vexatest::ClientDriver& driver, HWND window, DWORD pid, int index)
{
    HWND menu = OpenTrayMenu(window, pid);
    EXPECT_NE(nullptr, menu);
    if (!menu) return {};
    std::vector<vexatest::MenuItem> items = driver.LastMenu(window);
    EXPECT_TRUE(PickFromTrayMenu(window, menu, index));
    return items;
}

std::string ReadSetting(const std::wstring& ini, const wchar_t* key)
{
    wchar_t value[16] = {};
    GetPrivateProfileStringW(L"config", key, L"", value, 16, ini.c_str());
    return std::string(value, value + wcslen(value));
}

TEST_F(ClientTrayTest, TheIconComesWithTheMainViewAndReturnsWhenTheShellRestarts)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();

    // The shell restarts and has lost every icon; "TaskbarCreated" brings it back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(DropTrayIcon(window, kTrayId));
        ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 0; }));
        ASSERT_TRUE(PostMessageW(window, vexatest::ClientDriver::TaskbarCreated(), 0, 0));
        EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
    }
    // A second icon was never added: removing ours leaves none.
    ASSERT_TRUE(DropTrayIcon(window, kTrayId));
    EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 0; }));
    ASSERT_TRUE(PostMessageW(window, vexatest::ClientDriver::TaskbarCreated(), 0, 0));
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; }));

    // The minimise button minimises; restored, the window goes on, laid out
    // as before. (Minimised, its client area is 160 by 24 and the close
    // button is laid out at x 275; a click before the next layout lands there.)
    const RECT closeAt = driver.Query(window, L"close_btn").pos;
    ASSERT_TRUE(driver.Click(window, L"min_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return IsIconic(window) != FALSE; }));
    ShowWindow(window, SW_RESTORE);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsIconic(window); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        const RECT now = driver.Query(window, L"close_btn").pos;
        return EqualRect(&closeAt, &now) != FALSE;
    }));

    // Hidden to the tray by the close button or the close command, a click or
    // a double click on the icon shows it again.
    for (UINT click : {WM_LBUTTONUP, WM_LBUTTONDBLCLK}) {
        SCOPED_TRACE(click == WM_LBUTTONUP ? "close button, click" : "close command, double click");
        if (click == WM_LBUTTONUP)
            ASSERT_TRUE(driver.Click(window, L"close_btn"));
        else
            ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(window); }));
        // Moves and the other buttons do nothing.
        PostMessageW(window, kTrayMessage, kTrayId, WM_MOUSEMOVE);
        PostMessageW(window, kTrayMessage, kTrayId, WM_LBUTTONDOWN);
        PostMessageW(window, kTrayMessage, kTrayId, WM_RBUTTONUP);
        Sleep(300);
        EXPECT_FALSE(IsWindowVisible(window));
        ASSERT_TRUE(PostMessageW(window, kTrayMessage, kTrayId, click));
        EXPECT_TRUE(vexatest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
        EXPECT_TRUE(Running());
    }
}

TEST_F(ClientTrayTest, TheShellRestartingWhileSignedOutBringsNoIconBack)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();

    // The guest signs out: the login window opens and the icon goes.
    ASSERT_TRUE(driver.Click(window, L"home_opt"));
    ASSERT_TRUE(driver.WaitForControl(window, L"go_switch_user", [](const vexatest::ControlState& s) {
        return s.visible && s.pos.right > s.pos.left;
    }));
    ASSERT_TRUE(driver.Click(window, L"go_switch_user"));
    HWND box = BoxSaying(L"退出匿名账户之后，需要重新授权一键登录");
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(driver.Click(box, L"msgbox_ok"));
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 0; })) << TrayIconCount();

    // The shell restarts and tells every window, then the main window once
    // more directly; once both have been handled there is still no icon.
    const UINT taskbarCreated = vexatest::ClientDriver::TaskbarCreated();
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(window, taskbarCreated, 0, 0, SMTO_NORMAL, vexatest::MustHappenBound(), &answer));
    const int mark = _wtoi(driver.Ask(window, L"mark")[L"posted"].c_str());
    ASSERT_GT(mark, 0);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return _wtoi(driver.Ask(window, L"marks")[L"done"].c_str()) >= mark; }));
    vexatest::PumpFor(300);
    EXPECT_EQ(0, TrayIconCount()) << "the icon of a signed-out window came back";
    if (WantSnapshots()) {
        // Without a window manager Wine leaves a window lying wholly inside
        // another unpainted on the screen: the picture shows it beside.
        RECT rc = {};
        GetWindowRect(window, &rc);
        SetWindowPos(login, nullptr, 24, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Snapshot(L"login-window-no-tray-icon");
    }

    // Signed in again, the icon is there; the shell restarting brings it back.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(WaitForMainPage(window));
    EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
    ASSERT_TRUE(DropTrayIcon(window, kTrayId));
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 0; }));
    ASSERT_TRUE(PostMessageW(window, taskbarCreated, 0, 0));
    EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
    Snapshot(L"signed-in-again-tray-icon");
}

TEST_F(ClientTrayTest, TheMenuFollowsTheRoutingSwitchAndEndsTheProgram)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    const std::wstring ini = Installed(L"configuration.ini");

    // No setting yet: smart routing, so "智能代理" carries the check mark.
    std::vector<vexatest::MenuItem> items = UseTrayMenu(driver, window, client.dwProcessId, -1);
    ASSERT_EQ(4u, items.size());
    const struct {
        UINT id;
        const wchar_t* text;
    } expected[] = {{103, L"全局代理"}, {102, L"智能代理"}, {101, L"显示主窗口"}, {100, L"退出程序"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].id, items[i].id) << i;
        EXPECT_EQ(expected[i].text, items[i].text) << i;
    }
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].checked);
    EXPECT_FALSE(items[3].checked);
    EXPECT_FALSE(driver.Query(window, L"proxy_mode_opt").selected);

    // "全局代理": the switch turns on and writes the setting, as a click on it would.
    UseTrayMenu(driver, window, client.dwProcessId, 0);
    ASSERT_TRUE(
        driver.WaitForControl(window, L"proxy_mode_opt", [](const vexatest::ControlState& s) { return s.selected; }));
    EXPECT_EQ("1", ReadSetting(ini, L"global_mode"));
    const vexatest::ControlState status = driver.Query(window, L"proxy_mode_opt_status");
    EXPECT_EQ(L"on", status.text);
    EXPECT_TRUE(status.enabled);
    items = UseTrayMenu(driver, window, client.dwProcessId, -1);
    ASSERT_EQ(4u, items.size());
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);

    // Switched off on the settings page: the menu follows at the next click.
    ASSERT_TRUE(driver.Click(window, L"set_opt"));
    // Placed by the page's layout before it is clicked.
    ASSERT_TRUE(driver.WaitForControl(window, L"proxy_mode_opt", [](const vexatest::ControlState& s) {
        return s.visible && s.pos.right > s.pos.left;
    }));
    ASSERT_TRUE(driver.Click(window, L"proxy_mode_opt"));
    ASSERT_TRUE(
        driver.WaitForControl(window, L"proxy_mode_opt", [](const vexatest::ControlState& s) { return !s.selected; }));
    EXPECT_EQ("0", ReadSetting(ini, L"global_mode"));
    items = UseTrayMenu(driver, window, client.dwProcessId, -1);
    ASSERT_EQ(4u, items.size());
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);

    // "显示主窗口" shows the hidden window.
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(window); }));
    UseTrayMenu(driver, window, client.dwProcessId, 2);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));

    // "退出程序" while not connected: the icon goes and the program ends, taking
    // its own proxy with it.
    ASSERT_TRUE(SetLanProxy(L"127.0.0.1:10709"));
    UseTrayMenu(driver, window, client.dwProcessId, 3);
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_EQ(0, TrayIconCount());
    EXPECT_FALSE(QueryLanProxy().enabled);
}

TEST_F(ClientTrayTest, TheMenuOutlastsACancelWhileTheWindowKeepsTheForeground)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_FALSE(driver.Query(window, L"proxy_mode_opt").selected);

    // Wine hands the window the focus-out of a box that has just closed (or of
    // its own hiding) only after the menu opened, as a cancel while the window
    // is the foreground window again: the menu stays and takes the choice.
    HWND menu = OpenTrayMenu(window, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return GetForegroundWindow() == window; }));
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(window, WM_CANCELMODE, 0, 0, SMTO_NORMAL, vexatest::MustHappenBound(), &result));
    // "全局代理", picked after the cancel.
    EXPECT_TRUE(PickFromTrayMenu(window, menu, 0));
    EXPECT_TRUE(
        driver.WaitForControl(window, L"proxy_mode_opt", [](const vexatest::ControlState& s) { return s.selected; }));
}

TEST_F(ClientTrayTest, TheMenuOfASignInEndsWithItsSignOut)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    // The sign-in's own lists have come: none answers inside the menu.
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        return driver.Query(window, L"line_tile").count > 0 && driver.Query(window, L"device_list").count > 0;
    }));
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
    ASSERT_FALSE(driver.Query(window, L"proxy_mode_opt").selected);

    // The menu is open when another request of the account is rejected: the
    // result runs inside the menu's own loop, and its box is answered.
    HWND menu = OpenTrayMenu(window, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
      "message": "登录已失效，请重新登录"})"));
    ASSERT_EQ(L"1", driver.Ask(window, L"worker\ndevicelist")[L"ok"]);
    HWND told = BoxHolding(L"登录已失效，请重新登录");
    ASSERT_NE(nullptr, told);
    ASSERT_TRUE(AnswerBox(told, L"msgbox_ok"));

    // The login window stands alone: the menu went with the sign-in.
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(menu); }))
        << "the signed-out account's tray menu is still on screen beside the login window";
    EXPECT_EQ(0, CountWindows(L"#32768", client.dwProcessId));
    EXPECT_EQ(0, TrayIconCount());
    if (WantSnapshots()) {
        // Beside the main window, where Xvfb paints it.
        RECT rc = {};
        GetWindowRect(window, &rc);
        SetWindowPos(login, nullptr, 24, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Snapshot(L"login-window-after-sign-out-under-tray-menu");
    }

    // The user signs in again with the mouse, as the server delivers it.
    POINT at = {};
    ASSERT_TRUE(driver.CentreOnScreen(login, L"device_login_btn", at));
    ASSERT_TRUE(XClickSent(at));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }))
        << "the login window did not take the user's click";
    ASSERT_TRUE(WaitForMainPage(window));

    // A choice in the old menu, if it is still there, acts no more: 全局代理.
    if (IsWindow(menu) && IsWindowVisible(menu)) PickFromTrayMenu(window, menu, 0);
    ASSERT_TRUE(PostedHandled(window));
    vexatest::PumpFor(1000);
    EXPECT_TRUE(Running()) << "a choice from the ended sign-in's menu ended the program";
    EXPECT_FALSE(driver.Query(window, L"proxy_mode_opt").selected)
        << "a choice from the ended sign-in's menu changed the routing";
    EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
}

TEST_F(ClientTrayTest, ExitFromTheTrayWhileABoxIsOpen)
{
    // Connected through the stand-in tunnel program.
    ASSERT_TRUE(
        StartClient(L"", {{L"VEXA_CORE_MODE", L"proxy"}, {L"VEXA_CORE_UPSTREAM", std::to_wstring(svc.HttpsPort())}}));
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, L"line_tile").count == 3; }));
    ASSERT_TRUE(driver.Click(window, L"start_btn"));
    ASSERT_TRUE(driver.WaitForControl(window, L"start_btn",
                                      [](const vexatest::ControlState& s) { return s.text == L"连接成功"; }));
    ASSERT_TRUE(QueryLanProxy().enabled);
    ASSERT_EQ(1, CoreProcesses());

    // The version check on demand offers an update; its box stays open.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.6"}})"));
    ASSERT_TRUE(driver.Click(window, L"set_opt"));
    ASSERT_TRUE(driver.WaitForControl(window, L"check_version",
                                      [](const vexatest::ControlState& s) { return s.visible && s.enabled; }));
    driver.Ask(window, L"clock\nadd\n61000");
    ASSERT_TRUE(driver.Click(window, L"check_version"));
    HWND offer = BoxSaying(L"发现新版本，是否立即更新？");
    ASSERT_NE(nullptr, offer);

    // 退出程序 reaches the window under the box: the exit's question opens
    // over it and, confirmed, the client disconnects and ends.
    HWND menu = OpenTrayMenu(window, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(PickFromTrayMenu(window, menu, 3));
    HWND ask = BoxSaying(L"退出程序将停止加速，确定退出吗？");
    ASSERT_NE(nullptr, ask);
    EXPECT_TRUE(IsWindowVisible(offer));
    ASSERT_TRUE(driver.Click(ask, L"msgbox_ok"));
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_EQ(0, TrayIconCount());
    EXPECT_FALSE(QueryLanProxy().enabled);
    EXPECT_TRUE(vexatest::PumpUntil([] { return CoreProcesses() == 0; }));
    std::vector<int> types;
    for (const Json::Value& request : ConnectRequests()) types.push_back(request["type"].asInt());
    EXPECT_EQ((std::vector<int>{1, 2}), types) << "the connection was not closed once";
    EXPECT_TRUE(ShellCalls().empty()) << "the update's box answered itself";
}

}  // namespace
}  // namespace clienttest
