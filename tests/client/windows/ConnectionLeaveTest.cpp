// A way out asked while the connect waits for a tunnel program that never
// takes its port: the user leaves, signs out, is signed out by the service
// or accepts the update, and the client does so at once. The connect stops:
// no box of it follows, no tunnel program and no proxy stay, and the
// connection the service had granted is closed there.
#include <functional>
#include <string>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

const wchar_t kLineUnusable[] = L"当前节点不可用，请选择更换其他节点";
const wchar_t kGuestQuestion[] = L"退出匿名账户之后，需要重新授权一键登录";
const wchar_t kRejected[] = L"登录已失效，请重新登录";
// On an idle machine the window goes on within this after the user's ask:
// far below the half minute the connect would wait for the port.
const DWORD kGoesOnIdleMs = 6000;

class ConnectionLeaveTest : public ConnectionFixture {
protected:
    // Signed in as the device's guest, the connect waits for a tunnel
    // program that never takes its port (ConnectionFixture).
    void ConnectIntoThePortWait()
    {
        ASSERT_NO_FATAL_FAILURE(ConnectionFixture::ConnectIntoThePortWait());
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
        {"切换账户 of the guest: its question", [&] { ASSERT_TRUE(driver.Click(main, L"go_switch_user")); },
         [&] { return BoxNow(kGuestQuestion); }, false},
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
        ASSERT_NO_FATAL_FAILURE(ConnectIntoThePortWait());
        const ULONGLONG asked = GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(row.ask());
        // The abandoned connect's box would say the user was kept waiting.
        ASSERT_TRUE(vexatest::PumpUntilOr(row.next, [&] { return BoxNow(kLineUnusable); }))
            << "the client did not go on; the connect's box: " << BoxNow(kLineUnusable);
        const ULONGLONG took = GetTickCount64() - asked;
        EXPECT_LT(took, vexatest::ScaledBound(kGoesOnIdleMs))
            << "the way out waited for the connect: " << took << " ms";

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
        StopClient();
    }
}

}  // namespace
}  // namespace clienttest
