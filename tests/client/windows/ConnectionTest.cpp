// The connection control as a user and the system see it: the journey from
// an empty registry to a tunnel and back, through the real v2ray once, the
// tunnel program ending on its own, failed connects, and switching lines
// while connected.
#include <winsock2.h>
#include <windows.h>

#include <curl/curl.h>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "LoopbackPort.h"
#include "test_support.h"

namespace clienttest {
namespace {

using ConnectionTest = ConnectionFixture;

// The ring's top: 10-pixel pen on a circle of 164 whose box starts at (13, 10).
POINT RingTop(const RECT& button)
{
    return POINT{button.left + 13 + 82 + 1, button.top + 10};
}

DWORD ExitCodeOf(HANDLE process)
{
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

// A TLS handshake of the test's own through the client's proxy, with
// libcurl as any program on the machine would make it.
CURLcode HandshakeThroughTunnel()
{
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    curl_easy_setopt(curl, CURLOPT_URL, "https://www.example.com/");
    curl_easy_setopt(curl, CURLOPT_PROXY, "http://127.0.0.1:10709");
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    // The server behind the line has the test's own certificate.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result;
}

// The line's server of the real v2ray mode (testbed/core/line_server.py); it
// lives while the test holds its lease connection.
class LineServer {
public:
    ~LineServer()
    {
        if (lease_ != INVALID_SOCKET) closesocket(lease_);
        WSACleanup();
    }
    bool Start(const std::wstring& runDir)
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        runDir_ = runDir;
        const std::string script =
            vexatest::TestService::UnixPath(vexatest::SourcePath(L"testbed/core/line_server.py"));
        const std::string unixDir = vexatest::TestService::UnixPath(runDir);
        std::wstring command = L"Z:\\usr\\bin\\python3 -E -s \"" + std::wstring(script.begin(), script.end()) +
                               L"\" --dir \"" + std::wstring(unixDir.begin(), unixDir.end()) + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                            &pi))
            return false;
        if (pi.hProcess) CloseHandle(pi.hProcess);
        if (pi.hThread) CloseHandle(pi.hThread);
        if (!vexatest::PumpUntil([&] { return !vexatest::ReadFileBytes(runDir + L"line.json").empty(); })) return false;
        if (!Json::Reader().parse(vexatest::ReadFileBytes(runDir + L"line.json"), state)) return false;
        lease_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<u_short>(state["lease_port"].asInt()));
        return connect(lease_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    }
    size_t Handshakes() const
    {
        const std::string log = vexatest::ReadFileBytes(runDir_ + L"handshakes.log");
        size_t count = 0;
        for (char c : log) count += c == '\n';
        return count;
    }
    std::wstring Path(const char* key) const
    {
        const std::string value = state[key].asString();
        return std::wstring(value.begin(), value.end());
    }
    Json::Value state;

private:
    std::wstring runDir_;
    SOCKET lease_ = INVALID_SOCKET;
};

TEST_F(ConnectionTest, TheJourneyFromAnEmptyRegistryToATunnelAndBack)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // The guest's lines: the automatic one, then the service's two.
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    EXPECT_EQ(L"智能连接", Control(L"line_name").text);
    EXPECT_EQ(0u, Control(L"line_name").tag);
    EXPECT_TRUE(driver.QueryChild(main, L"line_tile", L"0/2").selected);
    EXPECT_EQ(L"0", ReadSetting(L"line"));
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
    ASSERT_EQ(L"1", driver.Ask(main, L"connectclock\nfreeze")[L"ok"]);
    // Hovering while disconnected changes nothing.
    const RECT idle = Control(L"start_btn").pos;
    PostMessageW(main, WM_MOUSEMOVE, 0, MAKELPARAM((idle.left + idle.right) / 2, (idle.top + idle.bottom) / 2));
    vexatest::PumpFor(300);
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);

    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    vexatest::ControlState button = Control(L"start_btn");
    EXPECT_FALSE(button.enabled);
    EXPECT_EQ(L"starting", button.userdata);
    EXPECT_EQ(L"正在检查连接", Control(L"connect_status_lab").text);
    EXPECT_EQ(L"正在保护您的连接", Control(L"connect_private_tip_lab").text);
    // The ring in the accent colour, drawn from the top while the worker runs.
    const POINT top = RingTop(button.pos);
    std::wstring painted;
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        painted = driver.Ask(main, L"pixel\n" + std::to_wstring(top.x) + L"\n" + std::to_wstring(top.y))[L"painted"];
        return painted == L"005FB8" || Control(L"start_btn").userdata != L"starting";
    }));
    EXPECT_EQ(L"005FB8", painted);
    // It grows one degree a tick until the look changes.
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        const vexatest::ControlState now = Control(L"start_btn");
        return now.userdata == L"starting" && now.tag >= 120;
    }));
    Snapshot(L"connection_connecting");

    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    button = Control(L"start_btn");
    EXPECT_TRUE(button.enabled);
    EXPECT_EQ(L"", button.userdata);
    EXPECT_EQ(0u, button.tag);
    EXPECT_EQ(L"img/turn_on.png", button.bkimage);
    EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
    EXPECT_EQ(L"您的网络连接是私密的", Control(L"connect_private_tip_lab").text);
    // The clock starts at zero (a fed clock that stands still stays there).
    EXPECT_EQ(0u, Control(L"connect_time").tag);
    const LanProxy proxy = QueryLanProxy();
    EXPECT_TRUE(proxy.enabled);
    EXPECT_EQ(L"127.0.0.1:10709", proxy.server);
    // What core was given, decrypted by the stand-in's own cipher.
    EXPECT_EQ(ExpectedDocument(L"trojan_global.json"), CoreReport(L"config.json"));
    EXPECT_EQ(std::to_string(client.dwProcessId), CoreReport(L"pid.txt"));
    Snapshot(L"connection_connected");

    // Hovering while connected offers the stop; leaving gives the look back.
    const LPARAM centre =
        MAKELPARAM((button.pos.left + button.pos.right) / 2, (button.pos.top + button.pos.bottom) / 2);
    PostMessageW(main, WM_MOUSEMOVE, 0, MAKELPARAM(20, 300));
    PostMessageW(main, WM_MOUSEMOVE, 0, centre);
    EXPECT_TRUE(WaitText(L"start_btn", L"点击断开"));
    PostMessageW(main, WM_MOUSEMOVE, 0, MAKELPARAM(20, 300));
    EXPECT_TRUE(WaitText(L"start_btn", L"连接成功"));

    // The clock counts from its start: 3,725 seconds later it reads 1:02:05.
    ASSERT_EQ(L"1", driver.Ask(main, L"connectclock\nadvance\n3725000")[L"ok"]);
    EXPECT_TRUE(WaitText(L"connect_time", L"1:02:05"));
    EXPECT_EQ(3725u, Control(L"connect_time").tag);

    // Stop: core ends with 99, the proxy goes, the service hears of it.
    HANDLE core = OpenCore();
    ASSERT_NE(nullptr, core);
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    EXPECT_TRUE(WaitText(L"start_btn", L"正在停止"));
    EXPECT_EQ(L"正在断开连接", Control(L"connect_status_lab").text);
    ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
    EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
    EXPECT_EQ(L"您的网络连接不是私密的", Control(L"connect_private_tip_lab").text);
    EXPECT_EQ(L"00:00:00", Control(L"connect_time").text);
    EXPECT_TRUE(Control(L"start_btn").enabled);
    EXPECT_TRUE(vexatest::WaitForObject(core));
    EXPECT_EQ(99u, ExitCodeOf(core));
    CloseHandle(core);
    EXPECT_FALSE(QueryLanProxy().enabled);
    const std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(1, requests[0]["type"].asInt());
    EXPECT_EQ(0, requests[0]["country_id"].asInt());
    EXPECT_EQ(2, requests[1]["type"].asInt());
    EXPECT_EQ(vexatest::ApiCall(svc, "api_state")["connections"][0]["connectid"].asInt(),
              requests[1]["connectid"].asInt());
    EXPECT_FALSE(vexatest::ApiCall(svc, "api_state")["connections"][0]["open"].asBool());
}

TEST_F(ConnectionTest, OnceThroughTheRealV2rayToTheLinesServer)
{
    LineServer line;
    ASSERT_TRUE(line.Start(report + L"line\\")) << "the line server did not come up";
    // The automatic line is the service's first: the line server's trojan link.
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_MODE", L"v2ray"},
                                              {L"SSL_CERT_FILE", line.Path("ca")},
                                              {L"SSL_CERT_DIR", line.Path("no_certs")}}));
    // The clock counts from the connection, which comes after this click.
    const ULONGLONG clicked = GetTickCount64();
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功")) << CoreReport(L"v2ray.log");
    EXPECT_TRUE(vexatest::PumpUntil([&] { return line.Handshakes() >= 1; }))
        << "the client's probe did not reach the server behind the line";
    const size_t before = line.Handshakes();
    EXPECT_EQ(CURLE_OK, HandshakeThroughTunnel());
    EXPECT_TRUE(vexatest::PumpUntil([&] { return line.Handshakes() > before; }))
        << "a request through 127.0.0.1:10709 did not reach the server behind the line";
    const int v2rayPort = std::atoi(CoreReport(L"v2ray_port.txt").c_str());
    EXPECT_TRUE(v2rayPort > 0 && vexatest::LoopbackPortOpen(static_cast<unsigned short>(v2rayPort)));
    // The clock runs on the system's time here. A loaded machine may show a
    // later second first: the clock is read once it has counted one, its text
    // must match the seconds it holds, and it can hold no more seconds than
    // have passed since the click (a clock counting from an earlier start
    // would).
    vexatest::ControlState clock;
    ULONGLONG read = 0;
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        clock = Control(L"connect_time");
        read = GetTickCount64();
        return clock.tag >= 1;
    }));
    EXPECT_LE(clock.tag, (read - clicked) / 1000) << "the clock counts from before the connect";
    wchar_t counted[16] = {};
    swprintf(counted, 16, L"%u:%02u:%02u", unsigned(clock.tag / 3600), unsigned(clock.tag / 60 % 60),
             unsigned(clock.tag % 60));
    EXPECT_EQ(counted, clock.text);

    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        return !vexatest::LoopbackPortOpen(10709) &&
               !vexatest::LoopbackPortOpen(static_cast<unsigned short>(v2rayPort));
    })) << "v2ray outlived core.exe";
    EXPECT_FALSE(QueryLanProxy().enabled);
}

TEST_F(ConnectionTest, SwitchingLinesWhileConnectedReconnectsOnlyWhenConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    EXPECT_EQ(L"香港", Control(L"line_name").text);
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    EXPECT_EQ(ExpectedDocument(L"trojan_global.json"), CoreReport(L"config.json"));
    const std::string firstCore = CoreReport(L"process.txt");
    HANDLE first = OpenCore();
    ASSERT_NE(nullptr, first);

    // Confirmed: the tunnel goes down and comes up on the new line.
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"提示", BoxText(box, L"msgbox_title"));
    EXPECT_EQ(L"正在加速中，是否切换线路重新加速？", BoxText(box));
    EXPECT_EQ(L"是的", BoxText(box, L"msgbox_ok"));
    EXPECT_EQ(L"取消", BoxText(box, L"msgbox_cancel"));
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"home_page").visible; }));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    EXPECT_TRUE(vexatest::WaitForObject(first));
    EXPECT_EQ(99u, ExitCodeOf(first));
    CloseHandle(first);
    // The second command line carries the new line.
    const std::string secondCore = CoreReport(L"process.txt");
    EXPECT_NE(firstCore, secondCore);
    EXPECT_EQ(ExpectedDocument(L"vmess_global.json"), CoreReport(L"config.json"));
    EXPECT_EQ(L"美国", Control(L"line_name").text);
    EXPECT_EQ(5u, Control(L"line_name").tag);
    EXPECT_EQ(L"5", ReadSetting(L"line"));
    std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(kHongKong, requests[0]["country_id"].asInt());
    EXPECT_EQ(2, requests[1]["type"].asInt());
    EXPECT_EQ(1, requests[2]["type"].asInt());
    EXPECT_EQ(kUnitedStates, requests[2]["country_id"].asInt());

    // Declined: the list shows the new card, the old line stays in use.
    ASSERT_NO_FATAL_FAILURE(ClickLine(kHongKong));
    box = WaitBox();
    ASSERT_NE(nullptr, box);
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_cancel"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"home_page").visible; }));
    vexatest::PumpFor(500);
    EXPECT_TRUE(driver.QueryChild(main, L"line_tile", std::to_wstring(LineRow(kHongKong)) + L"/2").selected);
    EXPECT_FALSE(driver.QueryChild(main, L"line_tile", std::to_wstring(LineRow(kUnitedStates)) + L"/2").selected);
    EXPECT_EQ(L"美国", Control(L"line_name").text);
    EXPECT_EQ(L"5", ReadSetting(L"line"));
    // Still connected (the pointer may rest on the start button now).
    EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
    EXPECT_EQ(secondCore, CoreReport(L"process.txt"));
    EXPECT_EQ(3u, ConnectRequests().size());
}

TEST_F(ConnectionTest, TheTunnelProgramEndingOnItsOwnIsReportedOnce)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    // core ends on its own: the stopping look, the disconnection, the box.
    HANDLE ended = OpenCore(PROCESS_TERMINATE);
    ASSERT_NE(nullptr, ended);
    ASSERT_TRUE(TerminateProcess(ended, 1));
    CloseHandle(ended);
    EXPECT_TRUE(WaitText(L"start_btn", L"正在停止"));
    EXPECT_EQ(L"正在断开连接", Control(L"connect_status_lab").text);
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Vexa VPN", BoxText(box, L"msgbox_title"));
    EXPECT_EQ(L"加速模块异常退出", BoxText(box));
    EXPECT_EQ(L"我知道了", BoxText(box, L"msgbox_ok"));
    EXPECT_FALSE(QueryLanProxy().enabled);
    EXPECT_TRUE(WaitText(L"start_btn", L"点击连接"));
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
    ASSERT_EQ(2u, ConnectRequests().size());

    // core ends just as the user stops: its report arrives while stopping
    // and is not taken for a second, unexpected end.
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
    ASSERT_NE(nullptr, core);
    // The window's thread is held up, so the click is queued before the report.
    ASSERT_EQ(L"1", driver.Ask(main, L"stall\n1500")[L"ok"]);
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(TerminateProcess(core, 7));
    CloseHandle(core);
    EXPECT_TRUE(WaitText(L"start_btn", L"点击连接"));
    EXPECT_TRUE(vexatest::ClientDriver::NoOwnBoxWithin(L"CMsgBoxWnd", client.dwProcessId, 2000))
        << "the stale report was taken for an unexpected end";
    const std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(2, requests[3]["type"].asInt());
    EXPECT_FALSE(QueryLanProxy().enabled);
}

TEST_F(ConnectionTest, FailedConnectsShowTheReasonAndAReconnectNeverOverlapsTheCleanUp)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "ret": 300, "message": "线路维护中"})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));

    // Code 0: the worker's text in a box, the disconnected look.
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Vexa VPN", BoxText(box, L"msgbox_title"));
    EXPECT_EQ(L"加速信息获取失败：线路维护中", BoxText(box));
    EXPECT_EQ(L"我知道了", BoxText(box, L"msgbox_ok"));
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_TRUE(Control(L"start_btn").enabled);
    EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    ASSERT_EQ(1u, ConnectRequests().size());

    // The service granted a connection the client cannot use: it is closed
    // in the background (slowly here, long enough for the box and the click
    // below even on a loaded machine), and the button waits for that.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1,
      "data": {"connectid": "77", "nodeid": 3, "linkURL": "trojan://broken"}})"));
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "stall_ms": 8000})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"加速信息获取错误!", BoxText(box));
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_FALSE(Control(L"start_btn").enabled);
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    // Clicks meanwhile start nothing.
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    vexatest::PumpFor(300);
    std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(2, requests[2]["type"].asInt());
    EXPECT_EQ(77, requests[2]["connectid"].asInt());
    // Once it has reported back, a connect right away works.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"start_btn").enabled; }));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    requests = ConnectRequests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(1, requests[3]["type"].asInt());
    EXPECT_TRUE(QueryLanProxy().enabled);
}

TEST_F(ConnectionTest, ARejectedSignInOnConnectLogsOutAndTheOldAccountsRowsGo)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"device_list").count == 1; }));
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/node/connect", "times": 1, "ret": 404, "message": "登录已失效，请重新登录"})"));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"加速信息获取失败：登录已失效，请重新登录", BoxText(box));
    // The login window follows the box at once and is modal over the main window.
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", nullptr, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    // Nothing of the old account stays behind the login window.
    EXPECT_EQ(0, Control(L"line_tile").count);
    EXPECT_EQ(0, Control(L"device_list").count);
    EXPECT_EQ(L"智能连接", Control(L"line_name").text);
    EXPECT_EQ(0u, Control(L"line_name").tag);
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_EQ(1u, ConnectRequests().size());
    // Signed in again, the new account's rows come.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"device_list").count == 1; }));
}

}  // namespace
}  // namespace clienttest
