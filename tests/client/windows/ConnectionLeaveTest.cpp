// A way out asked while the connect waits for a tunnel program that never
// takes its port: the user leaves, signs out, is signed out by the service
// or accepts the update, and the client does so at once. The connect stops:
// no box of it follows, no tunnel program and no proxy stay, and the
// connection the service had granted is closed there. A guest's 切换账户
// asks first and gives up nothing until 确定. An update accepted while a
// line switch takes the tunnel down ends the client once the tunnel is
// down, as from connected.
#include <functional>
#include <string>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

class ConnectionLeaveTest : public ConnectionFixture {
protected:
    // Signed in as the device's guest, the connect waits for a tunnel
    // program that never takes its port (ConnectionFixture).
    void ConnectIntoThePortWait(const std::vector<std::pair<std::wstring, std::wstring>>& extra = {})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectionFixture::ConnectIntoThePortWait(extra));
        closesBefore = CloseRequests();
    }

    size_t closesBefore = 0;
};

TEST_F(ConnectionLeaveTest, AWayOutDuringThePortWaitStopsTheConnectAtOnce)
{
    const struct {
        const char* what;
        // The user's (or the service's) way out.
        std::function<void()> ask;
        // What the user sees next, once it has come: true when it has.
        std::function<bool()> next;
        // The client has ended.
        bool ends;
    } rows[] = {
        {"退出程序 from the tray: the client ends", [&] { ExitFromTray(); }, [&] { return !Running(); }, true},
        {"the service rejects the sign-in: its box",
         [&] {
             ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
               "message": "登录已失效，请重新登录"})"));
             ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
         },
         [&] { return BoxNow(kRejected); }, false},
        {"the update accepted: the updater starts", [&] { OfferTheUpdate(); }, [&] { return UpdaterStarted(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AtRowEnd end{[&] {
            StopClient();
            EndCoreIfRunning(LastCoreId());
        }};
        // A tunnel program that nobody ends outlives the client: the exit
        // must end it as surely as the ways out that stay.
        ASSERT_NO_FATAL_FAILURE(ConnectIntoThePortWait({{L"VEXA_CORE_FOLLOW", L"0"}}));
        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(row.ask, row.next));

        EXPECT_EQ(0, CoreProcesses()) << "a tunnel program outlived the connect";
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy was set";
        // The connection the service granted is closed there.
        EXPECT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() == closesBefore + 1; }))
            << "closes: " << CloseRequests() - closesBefore;
        if (row.ends) {
            EXPECT_EQ(0u, WaitForExit());
            EXPECT_TRUE(NothingLeftBehind(true));
        } else {
            EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
            // The abandoned connect says nothing, now or later.
            vexatest::PumpFor(1000);
            EXPECT_FALSE(BoxNow(kLineUnusable)) << "the abandoned connect's box opened";
            EXPECT_TRUE(NothingLeftBehind(false));
        }
    }
}

// 切换账户 of a guest while the connect has not answered: the question opens
// over the connect still running, and nothing is given up unless 确定.
TEST_F(ConnectionLeaveTest, AGuestsSwitchDuringAConnectAsksBeforeGivingItUp)
{
    enum class Answer { CancelInThePortWait, CancelThenConnects, Confirm };
    const struct {
        const char* what;
        Answer answer;
    } rows[] = {
        {"取消 in the port wait: nothing is given up", Answer::CancelInThePortWait},
        {"取消 while the service holds the connect: it connects once answered", Answer::CancelThenConnects},
        {"确定 in the port wait: the connect goes and the login window opens", Answer::Confirm},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.answer == Answer::CancelThenConnects) {
            // A tunnel program that takes its port at once, and the connect
            // held at the service until the question is answered.
            ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
            DeleteFileW((report + L"process.txt").c_str());
            ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
            closesBefore = CloseRequests();
            ASSERT_TRUE(vexatest::ApiScript(
                svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": "guest-connect"})"));
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived("guest-connect"); })) << "the connect never came";
        } else {
            ASSERT_NO_FATAL_FAILURE(ConnectIntoThePortWait());
        }
        const bool programUp = row.answer != Answer::CancelThenConnects;

        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        HWND question = BoxSaying(kGuestQuestion);
        ASSERT_NE(nullptr, question);
        // The question is open over the connect, which nothing has stopped.
        EXPECT_EQ(L"正在启动", Control(L"start_btn").text) << "the connect was given up before the question";
        EXPECT_EQ(programUp, CoreRuns()) << "the tunnel program was ended before the question";
        EXPECT_EQ(closesBefore, CloseRequests()) << "the connection was closed before the question";

        if (row.answer == Answer::Confirm) {
            ASSERT_NO_FATAL_FAILURE(PressInBox(question, L"msgbox_ok", false));
            HWND login = WaitForLoginWindow(driver, client.dwProcessId);
            ASSERT_NE(nullptr, login) << "no login window after 确定";
            EXPECT_TRUE(vexatest::PumpUntil([&] { return CoreProcesses() == 0; })) << "the tunnel program stayed";
            EXPECT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() == closesBefore + 1; }))
                << "closes: " << CloseRequests() - closesBefore;
            EXPECT_EQ(L"<none>", ClientValue(L"token"));
            EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
            EXPECT_FALSE(BoxNow(kLineUnusable)) << "the abandoned connect's box opened";
            EXPECT_TRUE(NothingLeftBehind(false));
        } else {
            ASSERT_NO_FATAL_FAILURE(PressInBox(question, L"msgbox_cancel"));
            ASSERT_TRUE(PostedHandled(main));
            // What 取消 would have given up goes as the answer is handled.
            EXPECT_EQ(L"正在启动", Control(L"start_btn").text) << "the connect was given up after 取消";
            EXPECT_EQ(programUp, CoreRuns()) << "the tunnel program was ended after 取消";
            EXPECT_EQ(closesBefore, CloseRequests()) << "the connection was closed after 取消";
            EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId));
            EXPECT_NE(L"<none>", ClientValue(L"token")) << "the guest was signed out after 取消";
            if (row.answer == Answer::CancelThenConnects) {
                ASSERT_TRUE(ReleaseHold("guest-connect"));
                EXPECT_TRUE(WaitText(L"start_btn", L"连接成功")) << "the connect did not go on";
                EXPECT_EQ(1, CoreProcesses());
                EXPECT_EQ(closesBefore, CloseRequests());
            }
        }
        StopClient();
    }
}

// Connected, the user picks another line and confirms; the switch's
// disconnection is slow, and the update is accepted meanwhile. The user was
// connected when accepting: once the tunnel is down the updater starts, the
// window and its icon go and the client ends, with no reconnect in between.
TEST_F(ConnectionLeaveTest, AnUpdateAcceptedDuringALineSwitchsDisconnectionEndsTheClient)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(InstallUpdater());
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_UPDATE_REPORT", updaterReport}}));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(vexatest::PumpUntil([] { return TrayIconCount() == 1; })) << TrayIconCount();

    // The switch's disconnection is slow here.
    ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
    AtRowEnd end{[&] { ReleaseTheDisconnection(); }};
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    HWND ask = BoxSaying(L"正在加速中，是否切换线路重新加速？");
    ASSERT_NE(nullptr, ask);
    ASSERT_NO_FATAL_FAILURE(PressInBox(ask, L"msgbox_ok"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); })) << "the switch's disconnection never came";
    ASSERT_EQ(L"正在停止", Control(L"start_btn").text);

    // Accepted while the tunnel goes down: the updater waits for it, as on
    // the connected path.
    ASSERT_NO_FATAL_FAILURE(OfferTheUpdate());
    ASSERT_TRUE(PostedHandled(main));
    EXPECT_FALSE(UpdaterStarted()) << "the updater started before the tunnel was down";
    EXPECT_TRUE(IsWindowVisible(main));

    ReleaseTheDisconnection();
    // The updater starts as the client goes: either may be seen first (the
    // updater writes its report once it runs, the client may have ended by
    // then).
    ASSERT_TRUE(vexatest::PumpUntil([&] { return UpdaterStarted() || !Running(); }))
        << "neither did the updater start nor the client end";
    // The window hides before it starts the updater.
    EXPECT_FALSE(IsWindow(main) && IsWindowVisible(main)) << "the client stays open beside the updater";
    EXPECT_EQ(0u, WaitForExit()) << "the client stays beside the updater";
    EXPECT_TRUE(vexatest::PumpUntil([&] { return UpdaterStarted(); })) << "the updater never started";
    EXPECT_EQ(0, TrayIconCount()) << "the icon stayed";
    EXPECT_TRUE(NothingLeftBehind(true));
    // One connect and its close: no reconnect on the new line.
    std::vector<int> types;
    for (const Json::Value& request : ConnectRequests()) types.push_back(request["type"].asInt());
    EXPECT_EQ((std::vector<int>{1, 2}), types);
}

}  // namespace
}  // namespace clienttest
