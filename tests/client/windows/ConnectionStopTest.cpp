// A connect stopped by a way out while its proxy is set: its program has
// taken its port and a probe is under way, and the stopped connect's own end
// comes late (the test build keeps it after its proxy write until the test
// lets it go). The user's way out takes the tunnel down at once, and what
// the stopped connect does when it ends leaves everything after it alone:
// the next connection, its program and its proxy, and no handle the window
// closed is used again. A connect stopped after the service's grant and
// before its turn at the tunnel program starts no program at all.
#include <functional>
#include <string>
#include <vector>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "ProbeProtocol.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

const wchar_t kTunnelProxy[] = L"127.0.0.1:10709";
// A connect asks the service within this after its click, on an idle machine.
const DWORD kAsksIdleMs = 5000;
// How long the next connect is given to start its program while the stopped
// one is kept: it may, or it may wait for the stopped one's end.
const DWORD kMayComeUpIdleMs = 4000;
// The close of a connection given up follows within this on an idle machine.
const DWORD kClosedIdleMs = 6000;

class ConnectionStopTest : public ConnectionFixture {
protected:
    // Signed in as the device's guest with the stand-in updater, the tunnel
    // program in proxy mode (extra variables added): the connect has set the
    // proxy and is kept there; its program's id and its thread.
    void ConnectUntilTheProxyIsSet(const std::vector<std::pair<std::wstring, std::wstring>>& extra)
    {
        ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
        ASSERT_NO_FATAL_FAILURE(InstallUpdater());
        DeleteFileW((report + L"process.txt").c_str());
        std::vector<std::pair<std::wstring, std::wstring>> env = {{L"VEXA_UPDATE_REPORT", updaterReport}};
        env.insert(env.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, env));
        ASSERT_EQ(L"1", driver.Ask(main, L"proxyhold\nkeep")[L"ok"]);
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(vexatest::PumpUntilOr([&] { return driver.Ask(main, L"proxyhold")[L"kept"] == L"1"; },
                                          [&] { return !Running() || BoxNow(kLineUnusable); }))
            << "the connect never set the proxy";
        const LanProxy proxy = QueryLanProxy();
        ASSERT_TRUE(proxy.enabled && proxy.server == kTunnelProxy) << "the proxy is not the tunnel's";
        firstCore = LastCoreId();
        ASSERT_NE(0ul, firstCore);
        connect = OpenThread(SYNCHRONIZE, FALSE, std::stoul(L"0" + driver.Ask(main, L"proxyhold")[L"thread"]));
        ASSERT_NE(nullptr, connect);
        firstGrant = LastGrant();
    }

    // The kept connect was asked to stop, within what the program promises.
    ::testing::AssertionResult ConnectStopped()
    {
        const DWORD bound = vexatest::ScaledBound(kGoesOnIdleMs);
        const ULONGLONG begin = GetTickCount64();
        if (vexatest::PumpUntilOr([&] { return driver.Ask(main, L"proxyhold")[L"stopped"] == L"1"; },
                                  [&] { return GetTickCount64() - begin > bound; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the way out did not stop the connect within " << bound << " ms";
    }

    // The kept connect goes on (through the probe's event: the window may
    // be gone), and has ended.
    ::testing::AssertionResult ReleaseTheConnect()
    {
        if (!connect) return ::testing::AssertionSuccess();
        SetProbeEvent(probe::kKeptWriteReleaseEvent, client.dwProcessId);
        const bool ended = vexatest::WaitForObject(connect);
        CloseHandle(connect);
        connect = nullptr;
        if (ended) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the stopped connect never ended";
    }

    // Connect requests (type 1) the service received.
    size_t Asks()
    {
        size_t asks = 0;
        for (const Json::Value& request : ConnectRequests()) asks += request["type"].asInt() == 1;
        return asks;
    }

    // The start button says 连接成功, or the connect failed (the button back
    // at 点击连接, a box, the client gone).
    ::testing::AssertionResult WaitConnected()
    {
        std::wstring shown;
        if (vexatest::PumpUntilOr(
                [&] {
                    shown = Control(L"start_btn").text;
                    return shown == L"连接成功";
                },
                [&] {
                    return !Running() || shown == L"点击连接" ||
                           vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId) != nullptr;
                }))
            return ::testing::AssertionSuccess();
        return NotShown(L"start_btn", L"连接成功", shown);
    }

    // Handles the client used after they were closed (the test build counts
    // them): a stopped connect's undo must not close again what the window
    // closed first.
    ::testing::AssertionResult NoStaleHandle()
    {
        const std::wstring stale = driver.Ask(main, L"stalehandles")[L"stale"];
        if (stale == L"0") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the client used " << Utf8(stale)
                                             << " handle(s) after they were closed (the stopped connect's "
                                                "program, ended and closed by the window first)";
    }

    // The stopped connect's connection (grant) is closed once, and no longer
    // open, within the close's bound from now.
    ::testing::AssertionResult StoppedConnectionClosedOnce(int grant)
    {
        const DWORD bound = vexatest::ScaledBound(kClosedIdleMs);
        const ULONGLONG begin = GetTickCount64();
        vexatest::PumpUntilOr([&] { return ClosesOf(grant) > 0 && !GrantOpen(grant); },
                              [&] { return GetTickCount64() - begin > bound; });
        const size_t closes = ClosesOf(grant);
        const bool open = GrantOpen(grant);
        if (closes == 1 && !open) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        if (closes != 1) failure << "closes of the stopped connect's connection " << grant << ": " << closes << "; ";
        if (open) failure << "the stopped connect's connection is open";
        return failure;
    }

    HANDLE connect = nullptr;  // the kept connect's thread
    unsigned long firstCore = 0;
    int firstGrant = 0;
};

TEST_F(ConnectionStopTest, AWayOutWhileTheProxyIsSetTakesTheTunnelDownAtOnce)
{
    const struct {
        const char* what;
        std::function<void()> take;
        std::function<bool()> next;
        bool ends;
    } rows[] = {
        {"退出程序 from the tray: the window goes", [&] { ExitFromTray(); },
         [&] { return !Running() || !IsWindowVisible(main); }, true},
        {"切换账户 of the guest, confirmed: the login window", [&] { SwitchGuestAccount(L"msgbox_ok"); },
         [&] { return LoginWindowNow(); }, false},
        {"the update accepted: the updater starts", [&] { OfferTheUpdate(); }, [&] { return UpdaterStarted(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AtRowEnd end{[&] {
            ReleaseTheConnect();
            StopClient();
            EndCoreIfRunning(firstCore);
        }};
        // A tunnel program that nobody ends outlives the client.
        ASSERT_NO_FATAL_FAILURE(ConnectUntilTheProxyIsSet({{L"VEXA_CORE_FOLLOW", L"0"}}));

        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(row.take, row.next));
        // Down before the stopped connect has ended: the user's traffic is
        // not left pointing at a tunnel that is going.
        const LanProxy proxy = QueryLanProxy();
        EXPECT_FALSE(proxy.enabled) << "the proxy still points at " << Utf8(proxy.server) << " after the way out";
        // (A client that ends takes its workers with it.)
        if (!row.ends) {
            EXPECT_TRUE(ConnectStopped());
        }

        ASSERT_TRUE(ReleaseTheConnect());
        if (row.ends) {
            EXPECT_EQ(0u, WaitForExit()) << "the client did not end";
        }
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy was set again";
        const DWORD bound = vexatest::ScaledBound(kClosedIdleMs);
        const ULONGLONG begin = GetTickCount64();
        int cores = 0;
        EXPECT_TRUE(vexatest::PumpUntilOr([&] { return (cores = CoreProcesses()) == 0; },
                                          [&] { return GetTickCount64() - begin > bound; }))
            << cores << " tunnel program(s) outlived the way out";
        vexatest::PumpUntilOr([&] { return static_cast<bool>(GrantsClosedOnce()); },
                              [&] { return GetTickCount64() - begin > bound; });
        EXPECT_TRUE(GrantsClosedOnce());
        if (!row.ends) {
            EXPECT_TRUE(NoStaleHandle());
        }
    }
}

TEST_F(ConnectionStopTest, AStoppedConnectThatEndsLateLeavesTheNextConnectionAlone)
{
    AtRowEnd end{[&] {
        ReleaseTheConnect();
        StopClient();
        EndCoreIfRunning(firstCore);
    }};
    ASSERT_NO_FATAL_FAILURE(ConnectUntilTheProxyIsSet({}));
    // The update stops the connect and the client stays.
    ASSERT_NO_FATAL_FAILURE(OfferTheUpdate());
    ASSERT_TRUE(vexatest::PumpUntil([&] { return UpdaterStarted(); })) << "the updater did not start";
    ASSERT_TRUE(ConnectStopped());
    EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy still points at the tunnel after the update";

    // 点击连接 again: the next connect asks the service at once, while the
    // stopped one has still not ended.
    ASSERT_NO_FATAL_FAILURE(ShowHome());
    ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
    ASSERT_TRUE(driver.WaitForControl(main, L"start_btn", [](const vexatest::ControlState& s) { return s.enabled; }))
        << "the start button stays disabled";
    const size_t asks = Asks();
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    const ULONGLONG clicked = GetTickCount64();
    const DWORD bound = vexatest::ScaledBound(kAsksIdleMs);
    ASSERT_TRUE(
        vexatest::PumpUntilOr([&] { return Asks() > asks; }, [&] { return GetTickCount64() - clicked > bound; }))
        << "the next connect did not ask the service within " << bound << " ms";
    // It may bring its program up beside the stopped one (then it connects
    // before the stopped one ends), or wait for the stopped one's end.
    unsigned long nextCoreBefore = 0;
    const bool upBefore = !vexatest::StaysFalse(
        [&] {
            nextCoreBefore = LastCoreId();
            return nextCoreBefore != 0 && nextCoreBefore != firstCore;
        },
        vexatest::ScaledBound(kMayComeUpIdleMs));
    if (upBefore) {
        ASSERT_TRUE(WaitConnected()) << "the next connect, its program up beside the stopped one";
    }

    // The stopped connect ends now.
    ASSERT_TRUE(ReleaseTheConnect());
    if (upBefore) {
        HANDLE next = OpenRunningCore(nextCoreBefore);
        EXPECT_NE(nullptr, next) << "the stopped connect ended the next connect's program (process " << nextCoreBefore
                                 << ")";
        if (next) CloseHandle(next);
    }
    ASSERT_TRUE(WaitConnected());

    const unsigned long nextCore = LastCoreId();
    EXPECT_NE(firstCore, nextCore);
    HANDLE old = OpenRunningCore(firstCore);
    EXPECT_EQ(nullptr, old) << "the stopped connect's program (process " << firstCore << ") still runs";
    if (old) CloseHandle(old);
    HANDLE next = OpenRunningCore(nextCore);
    EXPECT_NE(nullptr, next) << "the next connect's program (process " << nextCore << ") was ended";
    if (next) CloseHandle(next);
    EXPECT_EQ(1, CoreProcesses());
    const LanProxy proxy = QueryLanProxy();
    EXPECT_TRUE(proxy.enabled && proxy.server == kTunnelProxy)
        << "the proxy was reset after the next connect had set it: " << (proxy.enabled ? "set to " : "off, ")
        << Utf8(proxy.server);
    EXPECT_EQ(L"连接成功", Control(L"start_btn").text);
    // The stopped connect's connection is closed once; the next one's is open.
    EXPECT_TRUE(StoppedConnectionClosedOnce(firstGrant));
    const int nextGrant = LastGrant();
    EXPECT_NE(firstGrant, nextGrant);
    EXPECT_TRUE(GrantOpen(nextGrant)) << "the next connection is not open";
    EXPECT_EQ(0u, ClosesOf(nextGrant));
    EXPECT_TRUE(NoStaleHandle());
}

TEST_F(ConnectionStopTest, AConnectGivenUpBeforeItsTurnAtTheTunnelStartsNoProgram)
{
    // The service has granted the connection and the connect is on its way
    // to its tunnel program (the test build holds it there, as a busy disk
    // would) when the way out stops it: it goes no further, whatever it
    // finds when it goes on, and the connection is closed there once.
    const struct {
        const char* what;
        std::function<void()> take;
        std::function<bool()> next;
    } rows[] = {
        {"切换账户 of the guest, confirmed: the login window", [&] { SwitchGuestAccount(L"msgbox_ok"); },
         [&] { return LoginWindowNow(); }},
        {"the update accepted: the updater starts", [&] { OfferTheUpdate(); }, [&] { return UpdaterStarted(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HANDLE held = nullptr;
        AtRowEnd end{[&] {
            if (Running()) driver.Ask(main, L"routinghold\nrelease");
            if (held) {
                vexatest::WaitForObject(held);
                CloseHandle(held);
            }
            StopClient();
            EndCoreIfRunning(LastCoreId());
        }};
        ASSERT_NO_FATAL_FAILURE(StartGuestWithAnOutlivingCore());
        const size_t starts = ProgramStarts("core.exe");
        ASSERT_EQ(L"1", driver.Ask(main, L"routinghold\narm")[L"ok"]);
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(vexatest::PumpUntilOr([&] { return driver.Ask(main, L"routinghold")[L"held"] == L"1"; },
                                          [&] { return !Running() || BoxNow(kLineUnusable); }))
            << "the connect never came past the service's reply";
        held = OpenThread(SYNCHRONIZE, FALSE, std::stoul(L"0" + driver.Ask(main, L"routinghold")[L"thread"]));
        ASSERT_NE(nullptr, held);
        ASSERT_EQ(1, GrantedConnections()) << "the service granted nothing";
        const int grant = LastGrant();

        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(row.take, row.next));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"routinghold")[L"stopped"] == L"1"; }))
            << "the way out did not stop the connect";

        // The connect goes on now and ends.
        ASSERT_EQ(L"1", driver.Ask(main, L"routinghold\nrelease")[L"ok"]);
        ASSERT_TRUE(vexatest::WaitForObject(held)) << "the stopped connect never ended";
        EXPECT_EQ(starts, ProgramStarts("core.exe")) << "the stopped connect started the tunnel program";
        EXPECT_EQ(0, CoreProcesses()) << "a tunnel program runs";
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy was set";
        EXPECT_TRUE(StoppedConnectionClosedOnce(grant));
        EXPECT_FALSE(BoxNow(kLineUnusable)) << "the stopped connect's box opened";
    }
}

}  // namespace
}  // namespace clienttest
