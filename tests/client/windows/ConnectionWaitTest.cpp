// A sign-in the service rejects, and the program's exit, while a connection
// is still being made: both wait until it has settled, so the late result
// of the connection never leaves a signed-out user, or a closed program,
// with a tunnel and the system proxy behind it.
#include "ConnectionFixture.h"

#include "ApiService.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

class ConnectionWaitTest : public ConnectionFixture {
protected:
    // The tunnel program of this test's client still runs.
    bool CoreRuns()
    {
        HANDLE core = OpenCore(SYNCHRONIZE);
        if (!core) return false;
        const bool runs = WaitForSingleObject(core, 0) == WAIT_TIMEOUT;
        CloseHandle(core);
        return runs;
    }
};

TEST_F(ConnectionWaitTest, ARejectedSignInAndTheExitWaitForTheConnectionBeingMade)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // The device list's rejection arrives while the connection is still
    // being made; the connection itself succeeds later.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "stall_ms": 3000,
      "ret": 404, "message": "登录已失效，请重新登录"})"));
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "stall_ms": 7000})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动", 5000));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectRequests().size() == 1; }, 5000));
    // The rejection has come (3 s after the sign-in) and waits: no box yet.
    vexatest::PumpFor(4000);
    EXPECT_EQ(L"正在启动", Control(L"start_btn").text);
    EXPECT_EQ(nullptr, vexatest::ClientDriver::WaitForOwnBox(L"CMsgBoxWnd", client.dwProcessId, 0));
    EXPECT_EQ(nullptr, vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", nullptr, client.dwProcessId, 0));

    // Once connected, the rejection is shown; the logout disconnects first.
    // (Connecting starts the tunnel's programs: slow on a loaded machine.)
    HWND box = WaitBox(L"CMsgBoxWnd", 60000);
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::wstring::npos, BoxText(box).find(L"登录已失效，请重新登录")) << Utf8(BoxText(box));
    EXPECT_EQ(L"连接成功", Control(L"start_btn").text);
    EXPECT_TRUE(QueryLanProxy().enabled);
    PressInBox(box, L"msgbox_ok");
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", L"登录", client.dwProcessId, 20000);
    ASSERT_NE(nullptr, login);
    EXPECT_FALSE(QueryLanProxy().enabled) << "a signed-out user keeps the tunnel's proxy";
    EXPECT_FALSE(CoreRuns()) << "a signed-out user keeps the tunnel";
    std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(2, requests[1]["type"].asInt()) << "the connection is reported closed";
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);

    // Signed in again, the exit asked for while connecting waits as well, then
    // asks, disconnects and ends the program.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }, 15000));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }, 20000));
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "stall_ms": 3000})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动", 5000));
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    vexatest::PumpFor(1500);
    EXPECT_TRUE(Running()) << "the exit did not wait";
    EXPECT_EQ(L"正在启动", Control(L"start_btn").text);
    box = WaitBox(L"CMsgBoxWnd", 60000);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"退出程序将停止加速，确定退出吗？", BoxText(box));
    PressInBox(box, L"msgbox_ok");
    EXPECT_EQ(0u, WaitForExit(20000));
    EXPECT_FALSE(QueryLanProxy().enabled);
    requests = ConnectRequests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(2, requests[3]["type"].asInt());
}

}  // namespace
}  // namespace clienttest
