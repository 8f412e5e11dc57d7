// A sign-in the service rejects, and the program's exit, while the tunnel
// comes up or goes down: both wait until it has settled, so the tunnel
// never outlives a signed-out user or a closed program. (A connect that has
// not answered yet is not waited for: ConnectionLeaveTest.) So do a line switch and a
// logout confirmed while the tunnel comes up or goes down; what an account
// asked for ends with its sign-out, and an exit asked for (or the session's
// end) during a logout still signs out. Once settled, the line shown is the
// line the tunnel uses; the line in use chosen again calls off a switch, and
// a line question that outlived its sign-in does nothing. A forced logout
// posted by a handler is handled before the user's next click. A logout
// whose disconnection ends inside the tray menu ends the menu first, and
// its login window waits until the menu's loop returns: a window that has
// decided to close by then runs none.
#include "ConnectionFixture.h"

#include "ApiService.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

class ConnectionWaitTest : public ConnectionFixture {
protected:
    // Connected, then the logout's question from the home page.
    HWND AskLogout()
    {
        if (!driver.Click(main, L"home_opt")) return nullptr;
        if (!driver.WaitForControl(main, L"go_switch_user", [](const vexatest::ControlState& s) { return s.visible; }))
            return nullptr;
        if (!driver.Click(main, L"go_switch_user")) return nullptr;
        HWND box = WaitBox();
        if (box && BoxText(box) != L"退出登录将停止加速，确定退出吗？") return nullptr;
        return box;
    }

    // Connected, then a logout confirmed whose close request the service
    // answers slowly: returns once that request has come. closes: the close
    // requests before it.
    void ConfirmLogoutWithASlowDisconnection(size_t& closes)
    {
        ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NE(L"<none>", ClientValue(L"token"));
        // The disconnection takes 4 s here.
        ASSERT_EQ(L"1", driver.Ask(main, L"resethold\narm\n4000")[L"ok"]);
        closes = CloseRequests();
        HWND ask = AskLogout();
        ASSERT_NE(nullptr, ask);
        ASSERT_NO_FATAL_FAILURE(PressInBox(ask, L"msgbox_ok"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); }));
    }

    // The service rejects the sign-in as the device list is fetched again,
    // and its box is answered.
    void AnswerTheSignInsRejection()
    {
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
          "message": "登录已失效，请重新登录"})"));
        ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
        HWND told = BoxHolding(L"登录已失效，请重新登录");
        ASSERT_NE(nullptr, told);
        ASSERT_NO_FATAL_FAILURE(PressInBox(told, L"msgbox_ok", false));
    }

    // Under a box left open the service rejects the sign-in as the device
    // list is fetched again; its box is answered, and the logout's login
    // window opens (over the box).
    void RejectSignInUnderTheBox(HWND& login)
    {
        ASSERT_NO_FATAL_FAILURE(AnswerTheSignInsRejection());
        login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
    }

    // Connected, with the ring that finishes after the connect worker's
    // answer held: the tunnel is up and the connection not settled until
    // ReleaseTheRing.
    void ConnectWithTheRingHeld()
    {
        ASSERT_EQ(L"1", driver.Ask(main, L"holdtimers\n1")[L"ok"]);
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return FastTimers() > 0; })) << "the connect did not answer";
        ASSERT_EQ(L"正在启动", Control(L"start_btn").text);
    }

    void ReleaseTheRing()
    {
        ASSERT_EQ(L"1", driver.Ask(main, L"holdtimers\n0")[L"ok"]);
        ASSERT_NE(L"0", driver.Ask(main, L"firetimer\n1\n360")[L"fired"]);
    }

    // The service rejects the sign-in as the device list is fetched again,
    // and the client has had its answer.
    void RejectTheSignInQuietly()
    {
        const int before = CountRequests(svc, "/v1/device");
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
          "message": "登录已失效，请重新登录"})"));
        ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return CountRequests(svc, "/v1/device") > before; }));
        vexatest::PumpFor(1000);
        ASSERT_TRUE(PostedHandled(main));
    }

    // The client's log, in bytes so far.
    long long LogSize()
    {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!GetFileAttributesExW(Installed(L"log.txt").c_str(), GetFileExInfoStandard, &data)) return 0;
        return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
};

TEST_F(ConnectionWaitTest, ARejectedSignInAndTheExitWaitForTheTunnelComingUp)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The rejection arrives while the tunnel comes up: it waits, no box yet.
    ASSERT_NO_FATAL_FAILURE(ConnectWithTheRingHeld());
    ASSERT_NO_FATAL_FAILURE(RejectTheSignInQuietly());
    EXPECT_EQ(L"正在启动", Control(L"start_btn").text);
    EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(nullptr, vexatest::ClientDriver::FindNow(L"CLoginWnd", nullptr, client.dwProcessId, true));

    // Once connected, the rejection is shown; the logout disconnects first.
    ASSERT_NO_FATAL_FAILURE(ReleaseTheRing());
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::wstring::npos, BoxText(box).find(L"登录已失效，请重新登录")) << Utf8(BoxText(box));
    EXPECT_EQ(L"连接成功", Control(L"start_btn").text);
    EXPECT_TRUE(QueryLanProxy().enabled);
    PressInBox(box, L"msgbox_ok");
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", L"登录", client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_FALSE(QueryLanProxy().enabled) << "a signed-out user keeps the tunnel's proxy";
    EXPECT_FALSE(CoreRuns()) << "a signed-out user keeps the tunnel";
    std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(2, requests[1]["type"].asInt()) << "the connection is reported closed";
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);

    // Signed in again, the exit asked for while the tunnel comes up waits as
    // well, then asks, disconnects and ends the program.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
    ASSERT_NO_FATAL_FAILURE(ConnectWithTheRingHeld());
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    vexatest::PumpFor(1500);
    EXPECT_TRUE(Running()) << "the exit did not wait";
    EXPECT_EQ(L"正在启动", Control(L"start_btn").text);
    EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId));
    ASSERT_NO_FATAL_FAILURE(ReleaseTheRing());
    box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"退出程序将停止加速，确定退出吗？", BoxText(box));
    PressInBox(box, L"msgbox_ok");
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_FALSE(QueryLanProxy().enabled);
    requests = ConnectRequests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(2, requests[3]["type"].asInt());
}

TEST_F(ConnectionWaitTest, ASwitchAskedWhileTheTunnelComesUpEndsWithTheRejectedSignInNotWithTheNextAccount)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userName": "next@vexa.test", "password": "pw-456",
      "userType": "vip", "expire": "30"}]})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The switch is asked for while the tunnel comes up, and the service
    // rejects the sign-in meanwhile: both wait.
    ASSERT_NO_FATAL_FAILURE(ConnectWithTheRingHeld());
    ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
    ASSERT_TRUE(PostedHandled(main));
    EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
        << "the switch did not wait for the tunnel";
    ASSERT_NO_FATAL_FAILURE(RejectTheSignInQuietly());
    ASSERT_NO_FATAL_FAILURE(ReleaseTheRing());

    // The rejection is told, and its logout leads to the login window.
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::wstring::npos, BoxText(box).find(L"登录已失效，请重新登录")) << Utf8(BoxText(box));
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    EXPECT_EQ(0, CoreProcesses());

    // Another account signs in; the switch the old account asked for is
    // over and does not sign the new one out.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"next@vexa.test"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-456"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    // The new account's lines come (unless it is signed out again at once).
    vexatest::PumpUntil(
        [&] { return Control(L"line_tile").count == 3 || CountWindows(L"CLoginWnd", client.dwProcessId) > 0; });
    vexatest::PumpFor(2000);  // ten polls of what waits
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "the login window opened again";
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(3, Control(L"line_tile").count);
    EXPECT_EQ(L"next@vexa.test", ClientValue(L"account"));
    EXPECT_EQ(L"pw-456", ClientValue(L"pwd")) << "the new account was signed out";
    EXPECT_NE(L"<none>", ClientValue(L"token")) << "the new account was signed out";
    EXPECT_TRUE(Control(L"main_page").visible);
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_TRUE(Running());
}

TEST_F(ConnectionWaitTest, ALineConfirmedWhileTheRingFinishesIsSwitchedToOnceConnected)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The ring that finishes after the connect worker's answer moves only
    // when the test says so.
    ASSERT_EQ(L"1", driver.Ask(main, L"holdtimers\n1")[L"ok"]);
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return FastTimers() > 0; })) << "the connect did not answer";
    ASSERT_EQ(L"正在启动", Control(L"start_btn").text);

    // Already counted as connected, so the line page asks; confirmed while
    // the ring still finishes.
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(L"正在加速中，是否切换线路重新加速？", BoxText(box));
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    EXPECT_EQ(L"美国", Control(L"line_name").text);
    EXPECT_EQ(L"正在启动", Control(L"start_btn").text);
    ASSERT_EQ(L"1", driver.Ask(main, L"holdtimers\n0")[L"ok"]);
    ASSERT_NE(L"0", driver.Ask(main, L"firetimer\n1\n360")[L"fired"]);

    // Once connected on the old line, the tunnel follows the line shown.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectRequests().size() == 3; }))
        << "connect requests: " << ConnectRequests().size() << "; the line shown is not the one in use";
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    const std::vector<Json::Value> requests = ConnectRequests();
    EXPECT_EQ(kHongKong, requests[0]["country_id"].asInt());
    EXPECT_EQ(2, requests[1]["type"].asInt());
    EXPECT_EQ(1, requests[2]["type"].asInt());
    EXPECT_EQ(kUnitedStates, requests[2]["country_id"].asInt());
    EXPECT_EQ(ExpectedDocument(L"vmess_global.json"), CoreReport(L"config.json"));
    EXPECT_EQ(L"美国", Control(L"line_name").text);
    EXPECT_EQ(1, CoreProcesses());
}

TEST_F(ConnectionWaitTest, ALogoutConfirmedWhileTheTunnelEndsUnderItsQuestionRunsOnceSettled)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
    ASSERT_NE(nullptr, core);
    // The disconnection of the tunnel that ends takes 4 s here.
    ASSERT_EQ(L"1", driver.Ask(main, L"resethold\narm\n4000")[L"ok"]);
    const size_t closes = CloseRequests();
    HWND ask = AskLogout();
    ASSERT_NE(nullptr, ask);

    // The tunnel program ends while the question is open; the logout is
    // confirmed while that disconnection runs.
    ASSERT_TRUE(TerminateProcess(core, 7));
    CloseHandle(core);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); }));
    ASSERT_NO_FATAL_FAILURE(PressInBox(ask, L"msgbox_ok", false));

    // The end is reported, then the logout runs.
    HWND ended = WaitBox();
    ASSERT_NE(nullptr, ended);
    EXPECT_EQ(L"加速模块异常退出", BoxText(ended));
    ASSERT_NO_FATAL_FAILURE(PressInBox(ended, L"msgbox_ok", false));
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", nullptr, client.dwProcessId);
    EXPECT_NE(nullptr, login) << "the confirmed logout was dropped";
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() >= closes + 1; }));
    EXPECT_EQ(closes + 1, CloseRequests()) << "a second disconnection ran beside the first";
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_TRUE(NothingLeftBehind(false));
}

TEST_F(ConnectionWaitTest, AnExitAskedDuringTheLogoutsDisconnectionSignsOutThenEnds)
{
    size_t closes = 0;
    // The exit is asked while the logout's close request runs.
    ASSERT_NO_FATAL_FAILURE(ConfirmLogoutWithASlowDisconnection(closes));
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());

    // The program ends without a login window, signed out as the logout
    // was confirmed.
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_TRUE(NothingLeftBehind(true));
    EXPECT_EQ(L"<none>", ClientValue(L"token")) << "the next start would sign the old account back in";
    EXPECT_EQ(L"<none>", ClientValue(L"pwd"));
    EXPECT_EQ(closes + 1, CloseRequests());
}

TEST_F(ConnectionWaitTest, ALogoutWhoseDisconnectionEndsInsideTheTrayMenuEndsTheMenu)
{
    // A confirmed logout opens no box when its disconnection ends. The tray
    // menu, opened while the disconnection runs, is left to its own loop when
    // the report comes: the menu ends, and the login window opens once the
    // menu's loop has returned, free of the menu's hold on the mouse.
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();
    // The logout's disconnection is slow here.
    ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
    AtRowEnd end{[&] { ReleaseTheDisconnection(); }};
    const size_t closes = CloseRequests();
    HWND ask = AskLogout();
    ASSERT_NE(nullptr, ask);
    ASSERT_NO_FATAL_FAILURE(PressInBox(ask, L"msgbox_ok"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); })) << "the logout's disconnection never came";

    HWND menu = OpenTrayMenu(main, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    ReleaseTheDisconnection();

    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login) << "no login window while the tray menu stays open ("
                              << CountWindows(L"#32768", client.dwProcessId) << " menus on screen)";
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(menu); }))
        << "the signed-out account's tray menu is still on screen beside the login window";
    EXPECT_EQ(0, CountWindows(L"#32768", client.dwProcessId));
    EXPECT_EQ(0, TrayIconCount());
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() == closes + 1; }))
        << "the connection was not closed once";
    EXPECT_EQ(0, CoreProcesses());

    // The user signs in again with the mouse, as the server delivers it.
    POINT at = {};
    ASSERT_TRUE(driver.CentreOnScreen(login, L"device_login_btn", at));
    ASSERT_TRUE(XClickSent(at));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }))
        << "the login window did not take the user's click";
    ASSERT_TRUE(WaitForMainPage(main));
    EXPECT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; }))
        << "the next sign-in has no tray icon: " << TrayIconCount();
    // The icon comes first as the sign-in is shown, the stored token a moment
    // later on the client's own thread: read together they would race.
    EXPECT_TRUE(vexatest::PumpUntil([] { return ClientValue(L"token") != L"<none>"; }))
        << "the next sign-in's token was never stored";
    EXPECT_TRUE(Running());
}

TEST_F(ConnectionWaitTest, ALogoutQuestionGoesWithItsSignIn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    HWND ask = AskLogout();
    ASSERT_NE(nullptr, ask);

    // Under the open question the service rejects the sign-in: its logout
    // runs, the question goes with the account, and the user signs in again.
    HWND login = nullptr;
    ASSERT_NO_FATAL_FAILURE(RejectSignInUnderTheBox(login));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(ask); }))
        << "the signed-out account's question stays open beside the login window";
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
    const std::wstring token = ClientValue(L"token");
    ASSERT_NE(L"<none>", token);

    // Nothing of the old question signs the new sign-in out.
    vexatest::PumpFor(2000);  // ten polls of what waits
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "the new sign-in was logged out";
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(token, ClientValue(L"token"));
    EXPECT_TRUE(Control(L"main_page").visible);
    EXPECT_TRUE(Running());
}

TEST_F(ConnectionWaitTest, ALineChosenWhileTheConnectIsOnItsWayIsSwitchedToOnceConnected)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The service answers the connect late: the line is chosen before the
    // tunnel is up, so the page asks nothing.
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "stall_ms": 10000})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    ASSERT_TRUE(WaitText(L"line_name", L"美国"));
    EXPECT_EQ(L"5", ReadSetting(L"line"));
    // The connect's request, if it has come yet, is still held.
    ASSERT_LE(ConnectRequests().size(), 1u);
    ASSERT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId)) << "the connect had answered: the page asked";

    // Once connected on the line it started with, the tunnel follows the
    // line shown.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectRequests().size() == 3; }))
        << "connect requests: " << ConnectRequests().size() << "; the line shown is not the one in use";
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    const std::vector<Json::Value> requests = ConnectRequests();
    EXPECT_EQ(kHongKong, requests[0]["country_id"].asInt());
    EXPECT_EQ(2, requests[1]["type"].asInt());
    EXPECT_EQ(kUnitedStates, requests[2]["country_id"].asInt());
    EXPECT_EQ(ExpectedDocument(L"vmess_global.json"), CoreReport(L"config.json"));
    EXPECT_EQ(L"美国", Control(L"line_name").text);
    EXPECT_EQ(1, CoreProcesses());
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId)) << "a box was shown";
}

TEST_F(ConnectionWaitTest, TheLineInUseChosenAgainWhileConnectingCallsOffTheSwitch)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The service holds the connect until both lines have been chosen: the
    // page asks nothing while the tunnel is not up.
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": "connect"})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived("connect"); })) << "the connect never came";
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    ASSERT_TRUE(WaitText(L"line_name", L"美国"));
    ASSERT_NO_FATAL_FAILURE(ClickLine(kHongKong));
    ASSERT_TRUE(WaitText(L"line_name", L"香港"));
    EXPECT_EQ(L"3", ReadSetting(L"line"));
    ASSERT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId)) << "the page asked";
    ASSERT_TRUE(ReleaseHold("connect"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));

    // A switch still waiting would start at the next tick of the poll of what
    // waits (every 200 ms while something waits, with no box open): one tick
    // is fired and handled now, and two seconds give ten more of its own.
    driver.Ask(main, L"firetimer\n200");
    ASSERT_TRUE(PostedHandled(main));
    vexatest::PumpFor(2000);
    EXPECT_EQ(L"连接成功", Control(L"start_btn").text) << "the tunnel was taken down again";
    const std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(1u, requests.size()) << "the client disconnected and connected again";
    EXPECT_EQ(kHongKong, requests[0]["country_id"].asInt());
    EXPECT_EQ(ExpectedDocument(L"trojan_global.json"), CoreReport(L"config.json"));
    EXPECT_EQ(L"香港", Control(L"line_name").text);
    EXPECT_EQ(L"3", ReadSetting(L"line"));
    EXPECT_EQ(1, CoreProcesses());
}

TEST_F(ConnectionWaitTest, ALineQuestionGoesWithItsSignIn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userName": "free@vexa.test", "password": "pw-789",
      "userType": "free", "expire": "30"}]})"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(L"香港", Control(L"line_name").text);
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    HWND ask = BoxSaying(L"正在加速中，是否切换线路重新加速？");
    ASSERT_NE(nullptr, ask);

    // Under the open question the service rejects the sign-in: the logout
    // disconnects, the question goes with the account, and the login window
    // opens.
    const size_t closes = CloseRequests();
    HWND login = nullptr;
    ASSERT_NO_FATAL_FAILURE(RejectSignInUnderTheBox(login));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(ask); }))
        << "the signed-out account's question stays open beside the login window";
    EXPECT_EQ(closes + 1, CloseRequests());
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_TRUE(NothingLeftBehind(false));

    // A free account signs in there: its line is the automatic one, and
    // nothing of the old account's question acts.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"free@vexa.test"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-789"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3 && ReadSetting(L"line") == L"0"; }))
        << "the new account's line was not chosen";
    const size_t requests = ConnectRequests().size();
    vexatest::PumpFor(2000);  // ten polls of what waits
    EXPECT_EQ(L"智能连接", Control(L"line_name").text) << "the old account's line is shown";
    EXPECT_EQ(L"0", ReadSetting(L"line")) << "the old account's line is saved";
    EXPECT_EQ(requests, ConnectRequests().size());
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId));
    EXPECT_EQ(L"free@vexa.test", ClientValue(L"account"));
    EXPECT_TRUE(Running());
}

TEST_F(ConnectionWaitTest, AForcedLogoutPostedBeforeAClickIsHandledFirst)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // 升级会员 opens the pay page (the test build records it); it lies in
    // the window's top corner, where no box covers it.
    POINT buy = {};
    ASSERT_TRUE(driver.CentreOnScreen(main, L"buy_btn", buy));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return WindowFromPoint(buy) == main; }));

    // A real click while the window's thread is held acts once it is free.
    const size_t opened = OpenedUrls().size() + 1;
    ASSERT_EQ(L"1", driver.Ask(main, L"stall\n3000")[L"ok"]);
    ASSERT_TRUE(XClickSent(buy));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return OpenedUrls().size() == opened; }))
        << "the click did not reach the window";

    // The connect is rejected as a sign-in the service no longer knows; its
    // answer waits at the service.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "hold": "connect",
      "ret": 404, "message": "登录已失效，请重新登录"})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived("connect"); })) << "the connect never came";

    // While the thread is held, the connect's result is posted to it (its
    // worker logs right after posting, and nothing else logs meanwhile), then
    // a real click on 升级会员 is queued.
    // Long enough for the steps below on a machine as slow as this one is.
    const DWORD stallMs = vexatest::ScaledBound(15000);
    const DWORD stalled = GetTickCount();
    const long long logged = LogSize();
    ASSERT_EQ(L"1", driver.Ask(main, L"stall\n" + std::to_wstring(stallMs))[L"ok"]);
    ASSERT_TRUE(ReleaseHold("connect"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return LogSize() > logged; })) << "the connect did not answer";
    ASSERT_TRUE(XClickSent(buy));
    ASSERT_LT(GetTickCount() - stalled, stallMs - 2000) << "the click came too late: the thread may be free";

    // The result's handler posts the forced logout, which comes before the
    // click: its box opens, and the click finds the window disabled.
    HWND told = BoxHolding(L"登录已失效，请重新登录");
    ASSERT_NE(nullptr, told);
    RECT covered = {};
    ASSERT_TRUE(GetWindowRect(told, &covered));
    ASSERT_FALSE(PtInRect(&covered, buy)) << "the box lies over 升级会员";
    // Answered by a real click as well: input is taken in order, so the click
    // on 升级会员 has been taken when the box goes.
    POINT ok = {};
    ASSERT_TRUE(driver.CentreOnScreen(told, L"msgbox_ok", ok));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return WindowFromPoint(ok) == told; }));
    ASSERT_TRUE(XClickSent(ok));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(told); }));
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(opened, OpenedUrls().size()) << "the click acted before the forced logout";
    EXPECT_EQ(1u, ConnectRequests().size());
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
}

TEST_F(ConnectionWaitTest, ALineSwitchThatCannotStartPutsTheLineInUseBack)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    const std::wstring inUse = Control(L"line_name").text;
    const std::string document = CoreReport(L"config.json");

    ASSERT_EQ(L"1", driver.Ask(main, L"failthreads\n1\nswitchline")[L"ok"]);
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    HWND ask = WaitBox();
    ASSERT_NE(nullptr, ask);
    ASSERT_EQ(L"正在加速中，是否切换线路重新加速？", BoxText(ask));
    ASSERT_NO_FATAL_FAILURE(PressInBox(ask, L"msgbox_ok", false));
    HWND told = BoxHolding(L"操作未能启动，请稍后重试");
    ASSERT_NE(nullptr, told);
    ASSERT_NO_FATAL_FAILURE(PressInBox(told, L"msgbox_ok"));

    // Still connected on the old line, which the page and the settings show.
    EXPECT_EQ(inUse, Control(L"line_name").text);
    EXPECT_EQ(L"3", ReadSetting(L"line"));
    EXPECT_EQ(L"连接成功", Control(L"start_btn").text);
    EXPECT_EQ(1u, ConnectRequests().size());
    EXPECT_EQ(document, CoreReport(L"config.json"));
    EXPECT_EQ(1, CoreProcesses());
}

TEST_F(ConnectionWaitTest, TheSessionEndingDuringTheLogoutsDisconnectionStillSignsOut)
{
    size_t closes = 0;
    ASSERT_NO_FATAL_FAILURE(ConfirmLogoutWithASlowDisconnection(closes));

    // The session ends while the logout's disconnection runs.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(
        SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(), &answer));
    ASSERT_TRUE(
        SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(), &answer));
    EXPECT_EQ(L"<none>", ClientValue(L"token")) << "the next start would sign the old account back in";
    EXPECT_EQ(L"<none>", ClientValue(L"pwd"));
    EXPECT_TRUE(NothingLeftBehind(true));
}

TEST_F(ConnectionWaitTest, ALoginWindowLeftDueByTheTrayMenuIsNotRunForAClosingWindow)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // 退出程序 while the tunnel comes up: the exit waits for it to settle.
    ASSERT_NO_FATAL_FAILURE(ConnectWithTheRingHeld());
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());

    // The menu is open again when the connection settles: the exit's
    // question opens over it (the menu leaves the window enabled, so the
    // poll asks).
    HWND menu = OpenTrayMenu(main, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    ASSERT_NO_FATAL_FAILURE(ReleaseTheRing());
    HWND ask = BoxSaying(L"退出程序将停止加速，确定退出吗？");
    ASSERT_NE(nullptr, ask);

    // Under it the service rejects the sign-in; once that box is answered the
    // logout disconnects and signs out, and its login window waits for the
    // menu's loop, which runs beneath the exit's question.
    ASSERT_NO_FATAL_FAILURE(AnswerTheSignInsRejection());
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 0; })) << "the sign-out never came";
    ASSERT_TRUE(vexatest::PumpUntil([] { return CoreProcesses() == 0; }));
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    ASSERT_TRUE(IsWindowVisible(ask));

    // The exit is confirmed. The window's close is slow, as on a busy
    // machine: first the question's close, then, asked for while that one
    // waits, the window's own. A login window run meanwhile would stand on
    // the screen until the window's close.
    ASSERT_EQ(L"1", driver.Ask(main, L"closestall\n5000")[L"ok"]);
    ASSERT_TRUE(driver.Click(ask, L"msgbox_ok"));
    // The question's loop gives the window its input back before its close.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(main) || IsWindowEnabled(main); }));
    // Too late on a machine slower than the first wait: the window has gone.
    driver.Ask(main, L"closestall\n8000");
    bool loginShown = false;
    vexatest::PumpUntil([&] {
        loginShown =
            loginShown || vexatest::ClientDriver::FindNow(L"CLoginWnd", nullptr, client.dwProcessId, false) != nullptr;
        return ExitCode() != STILL_ACTIVE;
    });
    EXPECT_FALSE(loginShown) << "a login window was run for the window that was closing";
    EXPECT_EQ(0u, ExitCode());
    EXPECT_TRUE(NothingLeftBehind(true));
    std::vector<int> types;
    for (const Json::Value& request : ConnectRequests()) types.push_back(request["type"].asInt());
    EXPECT_EQ((std::vector<int>{1, 2}), types) << "the connection was not closed once";
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
}

}  // namespace
}  // namespace clienttest
