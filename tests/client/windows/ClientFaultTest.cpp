// The client when things go wrong around a tunnel: killed while connected,
// a service that stops answering in the middle of a connect or a
// disconnect, the tunnel program ending while the client closes, an exit
// asked for twice, a logout or an exit while connecting. Whatever happens,
// nothing may stay behind: no tunnel program, no system proxy, no stray
// file, and a client that was told to end ends.
#include "ApiService.h"
#include "ConnectionFixture.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

int CountRequests(vexatest::TestService& svc, const char* path)
{
    int count = 0;
    for (const Json::Value& entry : vexatest::ApiJournal(svc)) count += entry["path"].asString() == path;
    return count;
}

class ClientFaultTest : public ConnectionFixture {};

TEST_F(ClientFaultTest, KilledWhileConnectedTheCoreFollowsAndTheNextStartClearsTheProxy)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    HANDLE core = OpenCore();
    ASSERT_NE(nullptr, core);
    const int signIns = CountRequests(svc, "/v1/user");

    // Killed as the task manager would: nothing of the client runs any more.
    ASSERT_TRUE(TerminateProcess(client.hProcess, 1));
    ASSERT_TRUE(vexatest::WaitForObject(client.hProcess));
    EXPECT_TRUE(vexatest::WaitForObject(core)) << "core.exe outlived the client it watches";
    CloseHandle(core);
    // The proxy of the killed run is still set: no one was there to reset it.
    LanProxy proxy = QueryLanProxy();
    EXPECT_TRUE(proxy.enabled);
    EXPECT_EQ(L"127.0.0.1:10709", proxy.server);
    ASSERT_NO_FATAL_FAILURE(StopClient());

    // The next start clears it and signs in again.
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    EXPECT_FALSE(QueryLanProxy().enabled) << "the dead tunnel's proxy survived the next start";
    EXPECT_EQ(signIns + 1, CountRequests(svc, "/v1/user"));
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_EQ(0, CoreProcesses());
    // Not connected, the exit asks nothing.
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    EXPECT_TRUE(NothingLeftBehind(true));
    EXPECT_EQ(0u, ExitCode());
}

TEST_F(ClientFaultTest, AServiceThatStopsAnsweringMidConnectOrMidDisconnectLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The client asks its one host twice, so each fault holds for both tries.
    struct Case {
        const char* what;
        const char* rules;
        const wchar_t* box;
    };
    const Case cases[] = {
        {"the connect request gets no answer",
         R"([{"path": "/v1/node/connect", "times": 2, "stall_ms": 1000, "drop": true}])",
         L"加速信息获取失败：网络错误"},
        {"the answer to it breaks off",
         R"([{"path": "/v1/node/connect", "times": 2, "partial": {"send": 12, "stall_ms": 500}}])",
         L"加速信息获取失败：网络错误"},
        {"the connection granted, then the close of the unusable one gets no answer",
         R"([{"path": "/v1/node/connect", "times": 1,
            "data": {"connectid": "77", "nodeid": 3, "linkURL": "trojan://broken"}},
           {"path": "/v1/node/connect", "times": 2, "stall_ms": 1000, "drop": true}])",
         L"加速信息获取错误!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value rules;
        ASSERT_TRUE(Json::Reader().parse(c.rules, rules));
        for (const Json::Value& rule : rules) ASSERT_TRUE(vexatest::ApiScript(svc, Json::FastWriter().write(rule)));
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        HWND box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.box, BoxText(box)) << Utf8(BoxText(box));
        if (&c == cases) Snapshot(L"fault_connect_unanswered");
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        // Settled: the button takes clicks again.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"start_btn").enabled; }));
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        EXPECT_TRUE(NothingLeftBehind(false));
        EXPECT_TRUE(Running());
    }

    // Answering again, the service gets a working connection; its close gets
    // no answer, yet the tunnel is down before the client gives up waiting.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 2, "stall_ms": 2500, "drop": true})"));
    const size_t before = ConnectRequests().size();
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在停止"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectRequests().size() > before; }));
    EXPECT_EQ(0, CoreProcesses());
    EXPECT_FALSE(QueryLanProxy().enabled);
    ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
    EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
    EXPECT_TRUE(NothingLeftBehind(false));
    // And the next connect works.
    ASSERT_NO_FATAL_FAILURE(Connect());
}

TEST_F(ClientFaultTest, TheTunnelProgramEndingWhileTheClientClosesStillEndsTheClientOnce)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // core's end reported while the question is open (its own box comes over
    // it), together with the confirmation (the window's thread held up with
    // both queued), and right after it, while the exit's disconnection begins.
    enum When { kWhileAsked, kQueuedTogether, kRightAfter };
    for (const When when : {kWhileAsked, kQueuedTogether, kRightAfter}) {
        SCOPED_TRACE(when == kWhileAsked       ? "while asked"
                     : when == kQueuedTogether ? "with the confirmation"
                                               : "after it");
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_NO_FATAL_FAILURE(Connect());
        const size_t before = ConnectRequests().size();
        HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
        ASSERT_NE(nullptr, core);
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        HWND box = WaitBox();
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(L"退出程序将停止加速，确定退出吗？", BoxText(box));
        if (when == kWhileAsked) {
            ASSERT_TRUE(TerminateProcess(core, 7));
            HWND report = nullptr;
            ASSERT_TRUE(vexatest::PumpUntil([&] {
                report = FindWindowExW(nullptr, nullptr, L"CMsgBoxWnd", nullptr);
                while (report && (report == box || !IsWindowVisible(report)))
                    report = FindWindowExW(nullptr, report, L"CMsgBoxWnd", nullptr);
                return report != nullptr && driver.Query(report, L"msgbox_text").text == L"加速模块异常退出";
            }));
            ASSERT_TRUE(driver.Click(report, L"msgbox_ok"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(report); }));
            ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        } else if (when == kQueuedTogether) {
            ASSERT_EQ(L"1", driver.Ask(main, L"stall\n1500")[L"ok"]);
            ASSERT_TRUE(driver.Click(box, L"msgbox_ok"));
            ASSERT_TRUE(TerminateProcess(core, 7));
        } else {
            ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
            ASSERT_TRUE(TerminateProcess(core, 7));
        }
        CloseHandle(core);
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(0u, ExitCode()) << "the confirmed exit was dropped";
        const std::vector<Json::Value> requests = ConnectRequests();
        ASSERT_EQ(before + 1, requests.size()) << "the connection was not closed once";
        EXPECT_EQ(2, requests.back()["type"].asInt());
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientFaultTest, ExitingTwiceQuicklyEndsTheClientAndClosesTheConnectionOnce)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    for (const bool whileAsked : {false, true}) {
        SCOPED_TRACE(whileAsked ? "again while the first question is open" : "again while the first exit disconnects");
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_NO_FATAL_FAILURE(Connect());
        const size_t before = ConnectRequests().size();
        // The disconnection takes 2 s here, so a second exit can come while
        // the first one's runs.
        ASSERT_EQ(L"1", driver.Ask(main, L"resethold\narm\n2000")[L"ok"]);
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        HWND first = WaitBox();
        ASSERT_NE(nullptr, first);
        if (whileAsked) {
            // The tray still takes clicks beside the open question: a second one
            // opens over it and is answered first.
            ASSERT_NO_FATAL_FAILURE(ExitFromTray());
            HWND second = nullptr;
            ASSERT_TRUE(vexatest::PumpUntil([&] {
                second = vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId);
                if (second == first) second = FindWindowExW(nullptr, first, L"CMsgBoxWnd", nullptr);
                return second && second != first && IsWindowVisible(second);
            })) << "no second question";
            ASSERT_TRUE(driver.Click(second, L"msgbox_ok"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(second); }));
            // The first question needs no answer any more: the client ends with it open.
        } else {
            ASSERT_NO_FATAL_FAILURE(PressInBox(first, L"msgbox_ok", false));
            // The tray's menu again right away, if the closing window still takes it.
            PostMessageW(main, 2034, 1000, WM_RBUTTONDOWN);
            if (HWND menu = vexatest::ClientDriver::VisibleWindowWithin(L"#32768", nullptr, client.dwProcessId, 1000)) {
                for (int i = 0; i < 4; ++i) vexatest::ClientDriver::PostKey(main, VK_DOWN);
                vexatest::ClientDriver::PostKey(main, VK_RETURN);
                vexatest::PumpUntil([&] { return !IsWindowVisible(menu); });
            }
            EXPECT_TRUE(vexatest::ClientDriver::NoOwnBoxWithin(L"CMsgBoxWnd", client.dwProcessId, 500))
                << "the second exit asked again";
        }
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(0u, ExitCode());
        if (Running()) {
            HWND open = vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId);
            ADD_FAILURE() << "still open: " << (open ? Utf8(BoxText(open)) : "no box") << ", the window "
                          << (IsWindowVisible(main) ? "shown" : "hidden");
        }
        const std::vector<Json::Value> requests = ConnectRequests();
        ASSERT_EQ(before + 1, requests.size()) << "the connection was not closed once";
        EXPECT_EQ(2, requests.back()["type"].asInt());
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientFaultTest, ALogoutOrAnExitWhileConnectingStopsItAndLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // The logout is asked for while the service has not answered the
    // connect yet (it answers late, or not at all): the guest's question
    // opens over the connect, and its 确定 stops the connect and the logout
    // goes on. The service holds the connect until the logout is done.
    const struct {
        const char* what;
        // Released once the login window is open; the other is never answered.
        bool answered;
    } cases[] = {{"answered late", true}, {"no answer", false}};
    HWND login = nullptr;
    int holds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (login) {
            // Signed in again from the last row's login window.
            ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
        }
        const std::string hold = "connect" + std::to_string(++holds);
        ASSERT_TRUE(vexatest::ApiScript(
            svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": ")" + hold + "\"}"));
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived(hold); })) << "the connect never came";
        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        HWND box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"退出匿名账户之后，需要重新授权一键登录", BoxText(box)) << Utf8(BoxText(box));
        EXPECT_EQ(L"正在启动", Control(L"start_btn").text) << "the connect was given up before the question";
        EXPECT_EQ(0, CoreProcesses());
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", nullptr, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        if (c.answered) {
            ASSERT_TRUE(ReleaseHold(hold));
        }
        EXPECT_TRUE(NothingLeftBehind(false));
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        EXPECT_EQ(L"", StoredToken());
        // The stopped connect's late answer is never read: no box of it.
        vexatest::PumpFor(3000);
        EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId));
        EXPECT_EQ(0, CoreProcesses());
    }

    // Signed in again, an exit while connecting ends the program at once,
    // without a word of the connect's failure.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 2, "stall_ms": 1200, "drop": true})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_TRUE(NothingLeftBehind(true));
}

}  // namespace
}  // namespace clienttest
