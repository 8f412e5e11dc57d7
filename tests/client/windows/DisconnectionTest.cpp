// A disconnection takes the tunnel down here and lets the window go on at
// once, whatever the service does with its close: the close goes on by
// itself and reaches the service once. At the exit the process may stay,
// hidden, for its stated wait, and a start meanwhile is a client of its
// own, whose proxy the ending one never takes down. A line switch's connect
// waits for the old connection's close, at most its bound. A connect given
// up while the service answers it tries no other host.
#include <functional>
#include <string>
#include <vector>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "ProbeProtocol.h"

namespace clienttest {
namespace {

// The shut-down's wait for its workers (WinMain), and its other steps on a
// machine that is not overloaded (the tunnel program's end, the last reset).
const DWORD kExitWaitMs = 5000;
const DWORD kExitRestIdleMs = 4000;
// How long a connect waits for the close of the connection before it
// (ConnectWorker).
const DWORD kPreviousCloseWaitMs = 5000;
// A connect asks the service within this after what lets it go, idle.
const DWORD kAsksIdleMs = 5000;
// What the user is asked before the tunnel goes.
const wchar_t kExitQuestion[] = L"退出程序将停止加速，确定退出吗？";
const wchar_t kSwitchQuestion[] = L"正在加速中，是否切换线路重新加速？";
const wchar_t kCoreEnded[] = L"加速模块异常退出";

// A manual-reset event of the probe is set, for a client's process id.
bool ProbeEventSet(const wchar_t* prefix, DWORD pid)
{
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, (prefix + std::to_wstring(pid)).c_str());
    if (!event) return false;
    const bool set = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    CloseHandle(event);
    return set;
}

// A way out of the connected window, and what the user sees next.
struct WayOut {
    const char* what;
    std::function<void()> take;
    std::function<bool()> next;
    // The client ends.
    bool ends;
};

class DisconnectionTest : public ConnectionFixture {
protected:
    // Connected on line 3 with the stand-in updater installed; the service
    // holds the next request to /v1/node/connect (the close) under hold.
    void ConnectWithTheCloseHeld(const std::string& hold)
    {
        ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
        WriteSetting(L"line", L"3");
        ASSERT_NO_FATAL_FAILURE(InstallUpdater());
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_UPDATE_REPORT", updaterReport}}));
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_TRUE(vexatest::ApiScript(
            svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": ")" + hold + "\"}"));
    }

    // Requests to /v1/node/connect of that type (1 a connect, 2 a close).
    size_t ConnectsOfType(int type)
    {
        size_t count = 0;
        for (const Json::Value& request : ConnectRequests())
            if (request["type"].asInt() == type) ++count;
        return count;
    }

    // The client's log has an entry that begins with prefix.
    bool LogHas(const std::string& prefix)
    {
        std::vector<std::string> entries;
        if (!DecryptLog(Installed(L"log.txt"), entries)) return false;
        for (const std::string& entry : entries)
            if (entry.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }

    std::vector<WayOut> WaysOut()
    {
        return {
            {"the start button's stop: 点击连接", [&] { ASSERT_TRUE(driver.Click(main, L"start_btn")); },
             [&] { return Control(L"start_btn").text == L"点击连接"; }, false},
            {"切换账户, confirmed: the login window",
             [&] {
                 ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
                 // An account's question or a guest's, as the sign-in is.
                 HWND question = BoxHolding(L"退出");
                 ASSERT_NE(nullptr, question) << "切换账户 asked nothing";
                 ASSERT_TRUE(AnswerBox(question, L"msgbox_ok"));
             },
             [&] { return LoginWindowNow(); }, false},
            {"the tunnel program's own end: its box", [&] { ASSERT_NO_FATAL_FAILURE(EndCoreNow()); },
             [&] { return BoxNow(kCoreEnded); }, false},
            {"退出程序 from the tray, 确定: the window goes",
             [&] {
                 ASSERT_NO_FATAL_FAILURE(ExitFromTray());
                 HWND question = BoxSaying(kExitQuestion);
                 ASSERT_NE(nullptr, question);
                 ASSERT_TRUE(AnswerBox(question, L"msgbox_ok"));
             },
             [&] { return !IsWindow(main); }, true},
            // Last: the service announces the newer version from then on.
            {"the update accepted: the updater starts", [&] { ASSERT_NO_FATAL_FAILURE(OfferTheUpdate()); },
             [&] { return UpdaterStarted(); }, true},
        };
    }
};

TEST_F(DisconnectionTest, EveryDisconnectionGoesOnWhileTheServiceHoldsItsClose)
{
    int row = 0;
    for (const WayOut& way : WaysOut()) {
        SCOPED_TRACE(way.what);
        const std::string hold = "close" + std::to_string(++row);
        HANDLE second = nullptr;
        AtRowEnd end{[&] {
            ReleaseHold(hold);
            if (second) {
                TerminateProcess(second, 1);
                vexatest::WaitForObject(second);
                CloseHandle(second);
            }
            StopClient();
        }};
        ASSERT_NO_FATAL_FAILURE(ConnectWithTheCloseHeld(hold));
        const int grant = LastGrant();
        ASSERT_GT(grant, 0);

        const ULONGLONG asked = GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(way.take, way.next, "the close"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived(hold); })) << "the close never reached the service";
        EXPECT_EQ(0, CoreProcesses()) << "the tunnel program outlived the disconnection";
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy outlived the disconnection";

        if (way.ends) {
            // The window existed until at least windowSeen: the ending client's
            // wait for its close began later.
            ULONGLONG windowSeen = asked;
            ASSERT_TRUE(vexatest::PumpUntil([&] {
                if (!IsWindow(main)) return true;
                windowSeen = GetTickCount64();
                return false;
            })) << "the window stayed";
            // The program started again at once (its window below).
            second = StartSecondClient();
            ASSERT_NE(nullptr, second);
            // While the service holds the close, the client stays for its
            // stated wait: it may not end sooner (a short look).
            vexatest::PumpFor(1500);
            const bool stays = Running();
            const ULONGLONG after = GetTickCount64() - windowSeen;
            if (!stays) {
                EXPECT_GE(after, kExitWaitMs)
                    << "the client ended within " << after << " ms of its window while its close was unanswered";
            }
            // It is a client of its own.
            EXPECT_NE(nullptr,
                      vexatest::ClientDriver::WaitForVisibleWindow(L"CMainWnd", L"Vexa VPN", GetProcessId(second)))
                << "the start during the exit showed no window; it ended with "
                << (WaitForSingleObject(second, 0) == WAIT_OBJECT_0 ? "its process" : "nothing");
            // The ending one waits for its close no longer than it says.
            const DWORD bound = vexatest::TimerBound(kExitWaitMs, kExitRestIdleMs + kGoesOnIdleMs);
            EXPECT_EQ(0u, WaitForExit()) << "the client did not end";
            const ULONGLONG took = GetTickCount64() - asked;
            EXPECT_LT(took, bound) << "the client stayed " << took << " ms after its way out";
        } else {
            EXPECT_TRUE(Running());
        }

        // Released, the close is answered: once, for the connection granted.
        ASSERT_TRUE(ReleaseHold(hold));
        EXPECT_TRUE(vexatest::PumpUntil([&] { return static_cast<bool>(GrantsClosedOnce()); })) << GrantsClosedOnce();
        EXPECT_EQ(1u, ClosesOf(grant));
        if (HWND box = BoxHoldingNow(kCoreEnded)) {
            ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
        }
    }
}

TEST_F(DisconnectionTest, AClientStartedWhileTheLastOneEndsKeepsItsProxy)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Its end, once the window has gone, waits for the test.
    ASSERT_EQ(L"1", driver.Ask(main, probe::kCmdEndHold)[L"ok"]);
    HWND earlierWindow = main;
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    HWND question = BoxSaying(kExitQuestion);
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(AnswerBox(question, L"msgbox_ok"));
    // From here the test ends the earlier client by letting its end go on.
    PROCESS_INFORMATION earlier = client;
    client = PROCESS_INFORMATION{};
    AtRowEnd end{[&] {
        SetProbeEvent(probe::kEndHoldRelease, earlier.dwProcessId);
        vexatest::WaitForObject(earlier.hProcess);
        CloseHandle(earlier.hProcess);
        CloseHandle(earlier.hThread);
    }};
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ProbeEventSet(probe::kEndHoldReached, earlier.dwProcessId); }))
        << "the earlier client's end was not held";
    ASSERT_FALSE(IsWindow(earlierWindow));

    // The user starts the client again and connects while the earlier one
    // still ends.
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(QueryLanProxy().enabled);
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(earlier.hProcess, 0)) << "the earlier client was not held";

    // The earlier one's last acts come now.
    SetProbeEvent(probe::kEndHoldRelease, earlier.dwProcessId);
    ASSERT_TRUE(vexatest::WaitForObject(earlier.hProcess)) << "the earlier client did not end";
    ASSERT_TRUE(PostedHandled(main));
    const LanProxy proxy = QueryLanProxy();
    EXPECT_TRUE(proxy.enabled) << "the earlier client's end took the later client's proxy down";
    EXPECT_EQ(L"127.0.0.1:10709", proxy.server);
    EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
    EXPECT_TRUE(CoreRuns()) << "the earlier client's end took the later client's tunnel program";
}

TEST_F(DisconnectionTest, ALineSwitchsConnectWaitsForTheOldCloseAtMostItsBound)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "the close answered while the connect waits" : "the close never answered");
        const std::string hold = released ? "switch-close-answered" : "switch-close-silent";
        AtRowEnd end{[&] {
            ReleaseHold(hold);
            StopClient();
        }};
        ASSERT_NO_FATAL_FAILURE(ConnectWithTheCloseHeld(hold));
        const int grant = LastGrant();
        const size_t asks = ConnectsOfType(1);
        ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
        HWND question = BoxSaying(kSwitchQuestion);
        ASSERT_NE(nullptr, question);
        ASSERT_TRUE(AnswerBox(question, L"msgbox_ok"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived(hold); })) << "the switch's close never came";
        const ULONGLONG closing = GetTickCount64();

        // Not before the old connection is closed (a short look: what must
        // not happen).
        vexatest::PumpFor(1000);
        EXPECT_EQ(asks, ConnectsOfType(1)) << "the new connect asked while the old close was unanswered";
        if (released) {
            ASSERT_TRUE(ReleaseHold(hold));
            const ULONGLONG let = GetTickCount64();
            const DWORD bound = vexatest::ScaledBound(kAsksIdleMs);
            EXPECT_TRUE(vexatest::PumpUntilOr([&] { return ConnectsOfType(1) > asks; },
                                              [&] { return GetTickCount64() - let > bound; }))
                << "the connect did not ask within " << bound << " ms of the close's answer";
        } else {
            const DWORD bound = vexatest::TimerBound(kPreviousCloseWaitMs, kAsksIdleMs);
            EXPECT_TRUE(vexatest::PumpUntilOr([&] { return ConnectsOfType(1) > asks; },
                                              [&] { return GetTickCount64() - closing > bound; }))
                << "the connect did not ask within " << bound << " ms of the unanswered close";
            ASSERT_TRUE(ReleaseHold(hold));
        }
        EXPECT_TRUE(WaitText(L"start_btn", L"连接成功"));
        EXPECT_EQ(1u, ClosesOf(grant));
    }
}

TEST_F(DisconnectionTest, AConnectGivenUpWhileTheServiceAnswersTriesNoOtherHost)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    AtRowEnd end{[&] { ReleaseHold("connect"); }};
    // The connect's first try fails once the service lets it go: its
    // connection is dropped without a reply.
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "drop": true, "hold": "connect"})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived("connect"); })) << "the connect never asked";
    ASSERT_NO_FATAL_FAILURE(SwitchGuestAccount(L"msgbox_ok"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return LoginWindowNow(); }));

    ASSERT_TRUE(ReleaseHold("connect"));
    // The given-up connect ends: it notes its failure, or it tries again.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectsOfType(1) > 1 || LogHas("start failed"); }))
        << "the given-up connect neither ended nor tried again";
    EXPECT_EQ(1u, ConnectsOfType(1)) << "the given-up connect tried another host";
    EXPECT_EQ(0, GrantedConnections()) << "a connection was granted to the given-up connect";
}

}  // namespace
}  // namespace clienttest
