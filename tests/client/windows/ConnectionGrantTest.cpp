// The connection the service grants to a connect is closed there exactly
// once, whoever gives the connect up and whenever the grant comes: a way out
// taken while the service still holds the connect request (the grant comes
// after it), one taken while the connect waits for its program's port and the
// service holds the close, and a connect failure queued behind a way out.
// What counts is what the service holds (its connections, the closes it
// received and the sign-in they carried), what the user sees and what the
// system holds (the tunnel program, the proxy).
#include <functional>
#include <string>
#include <vector>

#include "ApiService.h"
#include "ConnectionFixture.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

// The reply to a request the client still waits for is read at once: the
// close of the connection it grants follows within this on an idle machine.
const DWORD kClosedIdleMs = 6000;
// A connect asks the service within this after its click, on an idle machine.
const DWORD kAsksIdleMs = 5000;

// A way out of the signed-in window while its connect has not answered.
struct WayOut {
    const char* what;
    // Taken as the user takes it, up to its last click.
    std::function<void()> take;
    // What the user sees next, once it has come.
    std::function<bool()> next;
    // The client ends.
    bool ends;
    // The service revokes the sign-in's token: it grants nothing more to it
    // and rejects the close it carries (the client has no other).
    bool revokes;
};

class ConnectionGrantTest : public ConnectionFixture {
protected:
    std::vector<WayOut> WaysOut()
    {
        return {
            {"切换账户 of the guest, confirmed: the login window", [&] { SwitchGuestAccount(L"msgbox_ok"); },
             [&] { return LoginWindowNow(); }, false, false},
            {"退出程序 from the tray: the window goes", [&] { ExitFromTray(); },
             [&] { return !Running() || !IsWindowVisible(main); }, true, false},
            {"the service revokes the sign-in, told: the login window", [&] { RejectTheSignIn(); },
             [&] { return LoginWindowNow(); }, false, true},
            // Last: the service announces the newer version from then on.
            {"the update accepted: the updater starts", [&] { OfferTheUpdate(); }, [&] { return UpdaterStarted(); },
             false, false},
        };
    }

    // The service revokes the sign-in's token, as it does when the account
    // signs in elsewhere: the next request of the account (its device list)
    // is rejected, and the forced logout's box answered.
    void RejectTheSignIn()
    {
        Json::Value revoke;
        revoke["revoke_tokens"] = true;
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_setup", revoke).isObject());
        ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
        HWND told = BoxHolding(kRejected);
        ASSERT_NE(nullptr, told) << "the rejection was not told";
        ASSERT_TRUE(AnswerBox(told, L"msgbox_ok"));
    }

    // The client's requests to /v1/node/connect of that type (1 a connect,
    // 2 a close) as the service's journal has them, oldest first.
    std::vector<Json::Value> ConnectEntries(int type)
    {
        std::vector<Json::Value> out;
        for (const Json::Value& entry : vexatest::ApiJournal(svc))
            if (entry["path"].asString() == "/v1/node/connect" && entry["data"]["type"].asInt() == type)
                out.push_back(entry);
        return out;
    }

    static std::string TokenOf(const Json::Value& entry)
    {
        for (const Json::Value& header : entry["headers"])
            if (_stricmp(header[0].asCString(), "accessToken") == 0) return header[1].asString();
        return "";
    }

    // Waits as long as the program promises for the grants to be closed.
    ::testing::AssertionResult GrantsClosedWithin(DWORD idleMs)
    {
        const DWORD bound = vexatest::ScaledBound(idleMs);
        const ULONGLONG begin = GetTickCount64();
        vexatest::PumpUntilOr([&] { return static_cast<bool>(GrantsClosedOnce()); },
                              [&] { return GetTickCount64() - begin > bound; });
        return GrantsClosedOnce();
    }
};

TEST_F(ConnectionGrantTest, AConnectionGrantedAfterAWayOutIsClosedThere)
{
    int row = 0;
    for (const WayOut& way : WaysOut()) {
        SCOPED_TRACE(way.what);
        const std::string hold = "connect" + std::to_string(++row);
        AtRowEnd end{[&] {
            ReleaseHold(hold);
            StopClient();
            EndCoreIfRunning(LastCoreId());
        }};
        ASSERT_NO_FATAL_FAILURE(StartGuestWithAnOutlivingCore());
        ASSERT_TRUE(vexatest::ApiScript(
            svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": ")" + hold + "\"}"));
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived(hold); })) << "the connect never asked the service";
        const size_t closes = ConnectEntries(2).size();

        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(way.take, way.next));

        // The service grants the connection, as it does for a request it
        // received: the client closes it there (a leaving client before its
        // process ends). A service that has revoked the sign-in answers the
        // request with its rejection instead: nothing to close.
        ASSERT_TRUE(ReleaseHold(hold));
        if (way.revokes) {
            ASSERT_TRUE(vexatest::PumpUntil([&] {
                return vexatest::ApiCall(svc, "api_holds")["holds"][hold]["waiting"].asInt() == 0;
            })) << "the connect was not answered";
            EXPECT_EQ(0, GrantedConnections()) << "the service granted a revoked sign-in";
        } else {
            ASSERT_TRUE(vexatest::PumpUntil([&] { return GrantedConnections() == 1; }))
                << "the service granted nothing";
        }
        if (way.revokes) {
            EXPECT_EQ(closes, ConnectEntries(2).size()) << "a close was sent for nothing granted";
        } else if (way.ends) {
            EXPECT_EQ(0u, WaitForExit()) << "the client did not end";
            EXPECT_TRUE(GrantsClosedOnce());
        } else {
            EXPECT_TRUE(GrantsClosedWithin(kClosedIdleMs));
        }
        // The grant came after the connect was given up: no program starts,
        // not even one ended at once (its close comes after whatever the
        // given-up connect still did).
        const std::string started = CoreReport(L"process.txt");
        EXPECT_EQ("", started) << "the tunnel program started after the way out, process " << started;
        EXPECT_EQ(0u, ProgramStarts("core.exe")) << "the tunnel program was started after the way out";
        EXPECT_EQ(0, CoreProcesses()) << "a tunnel program runs";
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy was set";
        if (!way.ends) {
            EXPECT_FALSE(BoxNow(kLineUnusable)) << "the abandoned connect's box opened";
        }
    }
}

TEST_F(ConnectionGrantTest, AConnectionKnownAtASignOutIsClosedWithTheSignInItWasGrantedTo)
{
    // The connect waits for its program's port: the service has granted the
    // connection, and holds the close the way out owes. A client that leaves
    // may stay, hidden, until the close is through. A service that revoked
    // the sign-in rejects the close, which carries the only token the
    // client had for it: the connection stays open there.
    std::vector<WayOut> ways = WaysOut();
    const WayOut rows[] = {ways[0], ways[1], ways[2]};
    int row = 0;
    for (const WayOut& way : rows) {
        SCOPED_TRACE(way.what);
        const std::string hold = "close" + std::to_string(++row);
        AtRowEnd end{[&] {
            ReleaseHold(hold);
            StopClient();
        }};
        ASSERT_NO_FATAL_FAILURE(ConnectIntoThePortWait());
        const int grant = LastGrant();
        ASSERT_GT(grant, 0);
        const std::string token = TokenOf(ConnectEntries(1).back());
        ASSERT_FALSE(token.empty());
        const size_t closes = ConnectEntries(2).size();
        ASSERT_TRUE(vexatest::ApiScript(
            svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": ")" + hold + "\"}"));

        ASSERT_NO_FATAL_FAILURE(WayOutGoesOnAtOnce(way.take, way.next, "the close"));
        EXPECT_EQ(0, CoreProcesses()) << "a tunnel program outlived the connect";
        EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy was set";

        ASSERT_TRUE(ReleaseHold(hold));
        if (way.ends) {
            EXPECT_EQ(0u, WaitForExit()) << "the client did not end";
        }
        if (way.revokes) {
            ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectEntries(2).size() > closes; })) << "no close was sent";
            EXPECT_TRUE(GrantOpen(grant)) << "the service took a revoked token's close";
        } else {
            EXPECT_TRUE(GrantsClosedWithin(kClosedIdleMs));
        }
        std::vector<Json::Value> sent = ConnectEntries(2);
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(closes));
        ASSERT_EQ(1u, sent.size()) << "closes sent after the way out";
        EXPECT_EQ(grant, sent[0]["data"]["connectid"].asInt());
        EXPECT_EQ(token, TokenOf(sent[0])) << "the close carried another sign-in's token";
    }
}

TEST_F(ConnectionGrantTest, AFailureQueuedBehindAWayOutOwesItsCloseOnce)
{
    // The connect fails with its connection open (its program ends) just as
    // a way out is taken: the way out's click comes first, the failure is
    // queued behind it. The client stays, and its next connect asks the
    // service at once.
    const struct {
        const char* what;
        // The way out, with fail() run between its click and its handling.
        std::function<void(const std::function<void()>& fail)> take;
    } rows[] = {
        {"切换账户 of the guest, 取消",
         [&](const std::function<void()>& fail) {
             // The click is queued while the window's thread is held; the
             // failure is queued behind it.
             ASSERT_TRUE(driver.WaitForControl(main, L"go_switch_user", [](const vexatest::ControlState& s) {
                 return s.visible && s.laidOut && s.pos.right > s.pos.left;
             }));
             const vexatest::ControlState button = Control(L"go_switch_user");
             ASSERT_EQ(L"1", driver.Ask(main, L"stall\nhold")[L"ok"]);
             ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"stall")[L"reached"] == L"1"; }));
             const LPARAM at =
                 MAKELPARAM((button.pos.left + button.pos.right) / 2, (button.pos.top + button.pos.bottom) / 2);
             vexatest::ClientDriver::PostRaw(main, WM_MOUSEMOVE, 0, at);
             vexatest::ClientDriver::PostRaw(main, WM_LBUTTONDOWN, MK_LBUTTON, at);
             vexatest::ClientDriver::PostRaw(main, WM_LBUTTONUP, 0, at);
             // A marker behind the click: not handled while the thread is
             // held, so neither is the click.
             const unsigned long behind = std::stoul(L"0" + driver.Ask(main, L"mark")[L"posted"]);
             ASSERT_GT(behind, 0u);
             ASSERT_NO_FATAL_FAILURE(fail());
             ASSERT_LT(std::stoul(L"0" + driver.Ask(main, L"marks")[L"done"]), behind)
                 << "the window's thread handled the click while it was held";
             ASSERT_FALSE(BoxNow(kGuestQuestion)) << "切换账户 asked while the window's thread was held";
             ASSERT_EQ(L"1", driver.Ask(main, L"stall\nrelease")[L"ok"]);
             HWND question = BoxSaying(kGuestQuestion);
             ASSERT_NE(nullptr, question) << "切换账户 asked nothing";
             // The failure, if it is told, is told over the question.
             ASSERT_TRUE(PostedHandled(main));
             if (HWND told = BoxHoldingNow(kLineUnusable)) {
                 ASSERT_TRUE(AnswerBox(told, L"msgbox_ok"));
             }
             ASSERT_NO_FATAL_FAILURE(PressInBox(question, L"msgbox_cancel"));
         }},
        // Last: the service announces the newer version from then on.
        {"the update accepted",
         [&](const std::function<void()>& fail) {
             // The box closes (and the update is accepted) once its WM_CLOSE
             // is handled: that waits until the failure is queued.
             HWND offer = OpenTheUpdateOffer();
             ASSERT_NE(nullptr, offer) << "the update was not offered";
             ASSERT_EQ(L"1", driver.Ask(offer, L"closehold\narm\nhere")[L"ok"]);
             ASSERT_TRUE(driver.Click(offer, L"msgbox_ok"));
             ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"closehold")[L"reached"] == L"1"; }))
                 << "the offer did not close";
             ASSERT_NO_FATAL_FAILURE(fail());
             ASSERT_EQ(L"1", driver.Ask(main, L"closehold\nrelease")[L"ok"]);
             ASSERT_TRUE(vexatest::PumpUntil([&] { return UpdaterStarted(); })) << "the updater did not start";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AtRowEnd end{[&] {
            if (Running()) {
                driver.Ask(main, L"closehold\nrelease");
                driver.Ask(main, L"stall\nrelease");
            }
            StopClient();
        }};
        ASSERT_NO_FATAL_FAILURE(ConnectIntoThePortWait());
        const int grant = LastGrant();
        ASSERT_GT(grant, 0);
        auto fail = [&] {
            // Held now: whatever was posted before the hold has run.
            ASSERT_EQ(L"0", driver.Ask(main, L"results")[L"queued"]) << "a result was queued before the failure";
            // The program ends: the connect fails with its connection open.
            ASSERT_NO_FATAL_FAILURE(EndCoreNow());
            ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"results")[L"queued"] == L"1"; }))
                << "the connect's failure never came";
        };
        ASSERT_NO_FATAL_FAILURE(row.take(fail));
        ASSERT_TRUE(PostedHandled(main));
        if (HWND told = BoxHoldingNow(kLineUnusable)) {
            ASSERT_TRUE(AnswerBox(told, L"msgbox_ok"));
        }

        // 点击连接 again, once the button takes it.
        ASSERT_NO_FATAL_FAILURE(ShowHome());
        ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
        ASSERT_TRUE(driver.WaitForControl(main, L"start_btn", [](const vexatest::ControlState& s) {
            return s.enabled;
        })) << "the start button stays disabled";
        const size_t asks = ConnectEntries(1).size();
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        const ULONGLONG clicked = GetTickCount64();
        const DWORD bound = vexatest::ScaledBound(kAsksIdleMs);
        const bool asked = vexatest::PumpUntilOr([&] { return ConnectEntries(1).size() > asks; },
                                                 [&] { return GetTickCount64() - clicked > bound; });
        EXPECT_TRUE(asked) << "the next connect did not ask the service within " << bound << " ms; it shows \""
                           << Utf8(Control(L"start_btn").text) << "\"";
        // The failed connect's connection is closed once.
        EXPECT_EQ(1u, ClosesOf(grant)) << "closes of the failed connect's connection " << grant;
    }
}

}  // namespace
}  // namespace clienttest
