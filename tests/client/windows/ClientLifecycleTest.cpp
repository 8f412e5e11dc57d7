// The client's connection and session state through the real window where
// an event needs one: the user's session ending while connected, a rejected
// sign-in whose box stays open while the tunnel ends on its own, an update
// accepted while the start button's disconnection runs, an update accepted
// while connected whose updater cannot start (a second start of the program
// and the windows the closing window owned beside its box), and every worker
// whose thread cannot be started (the test build refuses it on request).
// Whatever happens, each is looked at again, nothing runs twice and nothing
// stays behind.
#include "ApiService.h"
#include "ConnectionFixture.h"
#include "ProbeProtocol.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

const wchar_t kNotStarted[] = L"操作未能启动，请稍后重试";

class ClientLifecycleTest : public ConnectionFixture {
protected:
    // The next thread start of that worker (a name the probe knows) fails;
    // every other worker of the window starts as ever.
    void RefuseNextThread(const std::wstring& worker)
    {
        ASSERT_EQ(L"1", driver.Ask(main, L"failthreads\n1\n" + worker)[L"ok"]);
    }

    // The connect has probed its tunnel: the tunnel program was asked for a
    // tunnel to the probe's host.
    bool TunnelProbed() { return CoreReport(L"connects.log").find("www.google.com") != std::string::npos; }

    // The service announces a newer version than the client's.
    void AnnounceUpdate() { ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.6"}})")); }

    // The check on demand, past its one-minute limit.
    void CheckVersion()
    {
        ASSERT_TRUE(driver.Click(main, L"set_opt"));
        ASSERT_TRUE(driver.WaitForControl(main, L"check_version",
                                          [](const vexatest::ControlState& s) { return s.visible && s.enabled; }));
        driver.Ask(main, L"clock\nadd\n61000");
        ASSERT_TRUE(driver.Click(main, L"check_version"));
    }

    void InstallUpdater(std::wstring& reportDir)
    {
        ASSERT_TRUE(CopyFileW(vexatest::BinaryPath(L"testbed/updater/update.exe").c_str(),
                              Installed(L"update.exe").c_str(), FALSE));
        reportDir = report + L"update\\";
        ASSERT_TRUE(CreateDirectoryW(reportDir.c_str(), nullptr));
    }
};

TEST_F(ClientLifecycleTest, TheSessionEndingTakesTheTunnelAndTheProxyAlongAndTheClientEnds)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    enum class When { Connected, ConnectHeld, ConnectAnswered, ProxyWrittenLate };
    // When the session ends, how it ends (Wine's own end of the session, or
    // the two messages in the system's order sent by hand, after which the
    // process is left to end by itself), and the close requests the service
    // hears: one for a connection the client knew of, and one for a
    // connection granted while the process still ends (the test answers the
    // held connect at once, well within the shut-down's wait for its
    // workers), but none when the system has ended the process before the
    // answer (wineboot ends it as Windows does).
    const struct {
        const char* name;
        When when;
        bool wineboot;
        size_t closes;
    } rows[] = {
        {"connected, wineboot --end-session", When::Connected, true, 1},
        {"connected, the two messages", When::Connected, false, 1},
        {"the connect held at the service, the two messages", When::ConnectHeld, false, 1},
        {"the connect held at the service, wineboot --end-session", When::ConnectHeld, true, 0},
        {"the connect worker has answered, the ring still turns", When::ConnectAnswered, false, 1},
        {"the connect's proxy is written just after the session's end cleared it", When::ProxyWrittenLate, false, 1},
    };
    int holds = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        const size_t closes = CloseRequests();
        const std::string hold = "connect" + std::to_string(++holds);
        if (row.when == When::Connected) {
            ASSERT_NO_FATAL_FAILURE(Connect());
            ASSERT_TRUE(QueryLanProxy().enabled);
        } else if (row.when == When::ProxyWrittenLate) {
            // A slow connect: the tunnel program runs and its proxy write is
            // held until the session's end has reset the proxy.
            ASSERT_EQ(L"1", driver.Ask(main, L"proxyhold\narm")[L"ok"]);
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"proxyhold")[L"held"] == L"1"; }))
                << "the connect never set the proxy";
        } else {
            ASSERT_TRUE(vexatest::ApiScript(
                svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": ")" + hold + "\"}"));
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived(hold); })) << "the connect never came";
        }
        if (row.when == When::ConnectAnswered) {
            // The window's thread is kept busy while the connect goes on: the
            // tunnel program starts, the proxy is set and the tunnel is
            // probed, and the worker's report waits in the queue. A second
            // stall queued behind the report holds back the session's end
            // until the window has read it; the ring has not turned since.
            DeleteFileW((report + L"connects.log").c_str());
            ASSERT_EQ(L"1", driver.Ask(main, L"stall\n9000")[L"ok"]);
            ASSERT_TRUE(ReleaseHold(hold));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return TunnelProbed(); })) << "the tunnel was not probed";
            ASSERT_EQ(L"1", driver.Ask(main, L"stall\n3000")[L"ok"]);
        }
        if (row.when == When::ConnectHeld && !row.wineboot) {
            // The window closes later than usual, as on a busy machine: a
            // connect still on its way meanwhile must not bring the tunnel
            // back, for the system may end the process at any moment.
            ASSERT_EQ(L"1", driver.Ask(main, L"closestall\n8000")[L"ok"]);
        }
        const int cores = CoreProcesses();
        if (row.wineboot) {
            std::wstring cmd = L"wineboot.exe --end-session";
            STARTUPINFOW si = {};
            si.cb = sizeof(si);
            PROCESS_INFORMATION pi = {};
            ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
            EXPECT_TRUE(vexatest::WaitForObject(pi.hProcess));
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        } else {
            DWORD_PTR answer = 0;
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG,
                                            vexatest::MustHappenBound(), &answer));
            EXPECT_EQ(static_cast<DWORD_PTR>(TRUE), answer) << "the client refused the end of the session";
            EXPECT_EQ(cores, CoreProcesses()) << "the question alone ended the tunnel";
            if (row.when == When::ConnectAnswered) {
                EXPECT_EQ(1, FastTimers()) << "the report was not read";
            }
            const DWORD start = GetTickCount();
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(),
                                            &answer));
            const DWORD took = GetTickCount() - start;
            EXPECT_LT(took, vexatest::ScaledBound(3000)) << "the session's end waited " << took << " ms for the client";
            EXPECT_FALSE(QueryLanProxy().enabled) << "the proxy outlived the session's end";
        }
        if (row.when == When::ConnectHeld) {
            // The service answers the connect now.
            ASSERT_TRUE(ReleaseHold(hold));
            bool proxyBack = false;
            vexatest::PumpUntil([&] {
                proxyBack = QueryLanProxy().enabled;
                return proxyBack || ExitCode() != STILL_ACTIVE;
            });
            EXPECT_FALSE(proxyBack) << "the connect set the proxy again after the session's end";
            // Where the system ends the process now.
            if (proxyBack) TerminateProcess(client.hProcess, 0);
        }
        // The client ends by itself once the tunnel has gone.
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(closes + row.closes, CloseRequests());
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientLifecycleTest, ARejectedSignInWaitsForTheTunnelThatEndedUnderItsBox)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
    ASSERT_NE(nullptr, core);
    // The close of the tunnel that ends is slow; the device list is rejected.
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "stall_ms": 4000})"));
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
      "message": "登录已失效，请重新登录"})"));
    const size_t closes = CloseRequests();
    ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
    HWND told = WaitBox();
    ASSERT_NE(nullptr, told);
    ASSERT_NE(std::wstring::npos, BoxText(told).find(L"登录已失效，请重新登录")) << Utf8(BoxText(told));

    // The tunnel program ends while the box is open; its disconnection starts.
    ASSERT_TRUE(TerminateProcess(core, 7));
    CloseHandle(core);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() == closes + 1; }));
    // The box is closed before that disconnection has reported back.
    ASSERT_NO_FATAL_FAILURE(PressInBox(told, L"msgbox_ok", false));

    // Its report comes first, and only then the login window.
    HWND ended = BoxSaying(L"加速模块异常退出");
    ASSERT_NE(nullptr, ended);
    EXPECT_EQ(nullptr, vexatest::ClientDriver::FindNow(L"CLoginWnd", nullptr, client.dwProcessId, true))
        << "the login window opened before the tunnel's end was reported";
    ASSERT_NO_FATAL_FAILURE(PressInBox(ended, L"msgbox_ok", false));
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", nullptr, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(closes + 1, CloseRequests()) << "a second disconnection ran beside the first";
    EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
    EXPECT_EQ(0, FastTimers()) << "the ring's timer outlived the connection";
    EXPECT_TRUE(NothingLeftBehind(false));
}

TEST_F(ClientLifecycleTest, AnUpdateAcceptedWhileTheStartButtonDisconnectsWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    std::wstring updateReport;
    ASSERT_NO_FATAL_FAILURE(InstallUpdater(updateReport));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_UPDATE_REPORT", updateReport}}));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AnnounceUpdate());
    const size_t closes = CloseRequests();
    // The stop's disconnection is slow: the update is accepted while it runs.
    ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
    AtRowEnd end{[&] { ReleaseTheDisconnection(); }};
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在停止"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); })) << "the stop's disconnection never came";
    ASSERT_NO_FATAL_FAILURE(CheckVersion());
    HWND box = BoxSaying(L"发现新版本，是否立即更新？");
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(L"正在停止", Control(L"start_btn").text) << "the stop ended before the update was accepted";
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
    ReleaseTheDisconnection();

    // The stop ends; then, as the user was connected when accepting, the
    // updater starts and the client ends, its window and icon gone first.
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        return GetFileAttributesW((updateReport + L"commandline.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    })) << "the updater was not started";
    EXPECT_FALSE(IsWindow(main) && IsWindowVisible(main)) << "the client stays open beside the updater";
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_EQ(0, TrayIconCount());
    EXPECT_EQ(closes + 1, CloseRequests()) << "a second disconnection ran beside the first";
    EXPECT_TRUE(NothingLeftBehind(true));
}

TEST_F(ClientLifecycleTest, AnUpdaterThatCannotStartIsReportedByAClosedWindowThatThenEnds)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // No update.exe beside the client. Once the box is up: the user answers
    // it, or the session ends under it (the two messages in the system's
    // order, after which the process is left to end by itself).
    const struct {
        const char* name;
        bool sessionEnds;
    } rows[] = {{"the box answered", false}, {"the session ends under the box", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No newer version yet when the client starts (the last row's stays).
        ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": ""}})"));
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(AnnounceUpdate());
        const size_t closes = CloseRequests();
        ASSERT_NO_FATAL_FAILURE(CheckVersion());
        HWND offer = BoxSaying(L"发现新版本，是否立即更新？");
        ASSERT_NE(nullptr, offer);
        ASSERT_NO_FATAL_FAILURE(PressInBox(offer, L"msgbox_ok", false));

        // The connection goes down first; the window and its icon are gone
        // before the updater's error is told.
        HWND error = BoxSaying(L"更新错误，请重新安装软件！");
        ASSERT_NE(nullptr, error);
        EXPECT_FALSE(IsWindowVisible(main)) << "the closing window is still shown under its last box";
        EXPECT_EQ(0, TrayIconCount()) << "the closing window's icon is still in the tray";
        EXPECT_EQ(closes + 1, CloseRequests());
        EXPECT_EQ(1, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
        EXPECT_FALSE(QueryLanProxy().enabled);
        Snapshot(L"update-error-box-alone");

        // The program started again finds the closing window and ends: the
        // window stays hidden, its box alone.
        HANDLE second = StartSecondClient();
        ASSERT_NE(nullptr, second);
        EXPECT_TRUE(vexatest::WaitForObject(second));
        CloseHandle(second);
        ASSERT_TRUE(PostedHandled(main));
        EXPECT_FALSE(IsWindowVisible(main)) << "a second start showed the closing window again";
        EXPECT_TRUE(IsWindowVisible(error));

        // A worker's late result finds a window that acts no more: an empty
        // line list would empty the line page.
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node", "times": 1, "data": {"vip": []}})"));
        const int lineLists = CountRequests(svc, "/v1/node");
        ASSERT_EQ(L"1", driver.Ask(main, L"worker\nnodelist")[L"ok"]);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return CountRequests(svc, "/v1/node") == lineLists + 1; }));
        vexatest::PumpFor(1500);
        EXPECT_EQ(3, Control(L"line_tile").count) << "the closing window took a worker's result";
        EXPECT_TRUE(IsWindowVisible(error));

        if (row.sessionEnds) {
            DWORD_PTR answer = 0;
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG,
                                            vexatest::MustHappenBound(), &answer));
            EXPECT_EQ(static_cast<DWORD_PTR>(TRUE), answer) << "the client refused the end of the session";
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(),
                                            &answer));
            EXPECT_EQ(0u, WaitForExit()) << "the session's end waited for the box";
        } else {
            ASSERT_NO_FATAL_FAILURE(PressInBox(error, L"msgbox_ok", false));
        }
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(0, TrayIconCount());
        EXPECT_EQ(closes + 1, CloseRequests()) << "the connection was not closed once";
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientLifecycleTest, WhatTheWindowOwnsGoesWithItWhenItClosesForAnUpdate)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // While the update's disconnection runs the window takes input, but a
    // window of the account would act for a program that is closing: none
    // opens, and nothing of the account happens.
    const struct {
        const char* name;
        const wchar_t* button;
        const wchar_t* cls;
    } rows[] = {{"the password dialog", L"go_set_pwd", L"CSetPwdWnd"},
                {"the cancellation's question", L"go_unregist_user", L"CMsgBoxWnd"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "", "userCancel": "1"}})"));
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(AnnounceUpdate());
        // The update's disconnection is slow here.
        ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
        ASSERT_NO_FATAL_FAILURE(CheckVersion());
        HWND offer = BoxSaying(L"发现新版本，是否立即更新？");
        ASSERT_NE(nullptr, offer);
        ASSERT_NO_FATAL_FAILURE(PressInBox(offer, L"msgbox_ok"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return DisconnectionHeld(); }));

        ASSERT_TRUE(driver.Click(main, L"my_opt"));
        ASSERT_TRUE(driver.WaitForControl(
            main, row.button, [](const vexatest::ControlState& s) { return s.visible && s.pos.right > s.pos.left; }));
        ASSERT_TRUE(driver.Click(main, row.button));
        // A window the click opens exists once the click has been handled.
        const bool handled = PostedHandled(main);
        HWND opened = vexatest::ClientDriver::VisibleWindowWithin(row.cls, nullptr, client.dwProcessId, 300);
        EXPECT_EQ(nullptr, opened) << "it opened over a window on its way out";
        // The hold goes whatever was seen, so the client can end.
        ReleaseTheDisconnection();
        ASSERT_TRUE(handled);
        if (opened) PostMessageW(opened, WM_CLOSE, 0, 0);

        HWND error = BoxSaying(L"更新错误，请重新安装软件！");
        ASSERT_NE(nullptr, error);
        EXPECT_FALSE(IsWindowVisible(main));
        EXPECT_TRUE(vexatest::PumpUntil([&] { return CountWindows(L"CMsgBoxWnd", client.dwProcessId) == 1; }))
            << "only the updater's error box is open";
        EXPECT_EQ(0, CountWindows(L"CSetPwdWnd", client.dwProcessId));
        ASSERT_NO_FATAL_FAILURE(PressInBox(error, L"msgbox_ok", false));
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(0, CountRequests(svc, "/v1/user/cancel")) << "the closing program cancelled the account";
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientLifecycleTest, AWorkerThatCannotStartLeavesEverythingAsItWasAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // Each step opens what starts a worker, the worker's thread is refused,
    // the user is told, and the same step then works.
    {
        SCOPED_TRACE("connect");
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"connect"));
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        HWND box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(Control(L"start_btn").enabled);
        EXPECT_EQ(0u, ConnectRequests().size());
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    {
        SCOPED_TRACE("version check");
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"checkupdate"));
        ASSERT_NO_FATAL_FAILURE(CheckVersion());
        HWND box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(Control(L"check_version").enabled) << "the button stays turning";
        // Asked again at once: the refused check did not count.
        ASSERT_NO_FATAL_FAILURE(AnnounceUpdate());
        ASSERT_TRUE(driver.Click(main, L"check_version"));
        box = BoxSaying(L"发现新版本，是否立即更新？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_cancel"));
    }
    {
        SCOPED_TRACE("update while connected");
        ASSERT_NO_FATAL_FAILURE(CheckVersion());
        HWND box = BoxSaying(L"发现新版本，是否立即更新？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"update"));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_EQ(1, CoreProcesses());
        EXPECT_TRUE(Running());
    }
    const size_t closes = CloseRequests();
    {
        SCOPED_TRACE("logout while connected");
        ASSERT_TRUE(driver.Click(main, L"home_opt"));
        ASSERT_TRUE(
            driver.WaitForControl(main, L"go_switch_user", [](const vexatest::ControlState& s) { return s.visible; }));
        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        HWND box = BoxSaying(L"退出登录将停止加速，确定退出吗？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"logout"));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_EQ(1, CoreProcesses());
        // Asked again, the logout is not wedged: it asks, here it is declined.
        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        box = BoxSaying(L"退出登录将停止加速，确定退出吗？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_cancel"));
    }
    {
        SCOPED_TRACE("exit while connected");
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        HWND box = BoxSaying(L"退出程序将停止加速，确定退出吗？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"exit"));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(Running());
        EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
        EXPECT_EQ(closes, CloseRequests());
        // The tray's exit works again: it asks, disconnects once and ends.
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        box = BoxSaying(L"退出程序将停止加速，确定退出吗？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        EXPECT_TRUE(NothingLeftBehind(true));
        EXPECT_EQ(closes + 1, CloseRequests());
    }
}

TEST_F(ClientLifecycleTest, ATunnelWhoseWatcherOrDisconnectionCannotStartIsTakenDownAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // Nobody would watch the tunnel program, or nobody would take down the
    // tunnel whose program has ended: either way the user is told, the
    // tunnel is taken down like a failed connect (the program ended, the
    // proxy cleared, the service's connection closed) and a connect works
    // again.
    const struct {
        const char* name;
        const wchar_t* worker;
        bool coreEnds;
    } rows[] = {
        {"the watcher of a connect that succeeded", L"corewatch", false},
        {"the disconnection after the tunnel program ended", L"coreexited", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t closes = CloseRequests();
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(row.worker));
        if (row.coreEnds) {
            ASSERT_NO_FATAL_FAILURE(Connect());
            HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
            ASSERT_NE(nullptr, core);
            ASSERT_TRUE(TerminateProcess(core, 7));
            CloseHandle(core);
        } else {
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
        }
        HWND box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        // Taken down before the user is told.
        EXPECT_FALSE(QueryLanProxy().enabled);
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(NothingLeftBehind(false));
        EXPECT_TRUE(vexatest::PumpUntil([&] { return CloseRequests() == closes + 1; }))
            << "close requests: " << CloseRequests() - closes;
        EXPECT_EQ(0, FastTimers()) << "the ring's timer outlived the connection";
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
    }
    EXPECT_TRUE(NothingLeftBehind(false));
}

TEST_F(ClientLifecycleTest, AStartUpWorkerThatCannotStartSaysSoAndLeavesAWayOn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    // What the user can do once the box is closed.
    enum class Then { Ends, SignsIn, MainPage };
    // The worker's first thread start is refused from the program's start.
    const struct {
        const char* name;
        const wchar_t* worker;
        Then then;
    } rows[] = {
        // As when the status request fails: the client ends.
        {"the status request", L"status", Then::Ends},
        // The login window, whose guest sign-in works.
        {"the guest sign-in", L"autologin", Then::SignsIn},
        // The main page; the line page says why it has no lines.
        {"the line list", L"nodelist", Then::MainPage},
        {"the device list", L"devicelist", Then::MainPage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(StartClient(L"", {{probe::kRefuseThreadVariable, row.worker}}));
        main = MainWindow();
        ASSERT_NE(nullptr, main);
        HWND box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        switch (row.then) {
        case Then::Ends:
            EXPECT_EQ(0u, WaitForExit());
            break;
        case Then::SignsIn: {
            HWND login = WaitForLoginWindow(driver, client.dwProcessId);
            ASSERT_NE(nullptr, login);
            ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
            ASSERT_TRUE(WaitForMainPage(main));
            EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
            break;
        }
        case Then::MainPage:
            ASSERT_TRUE(WaitForMainPage(main));
            if (std::wstring(row.worker) == L"nodelist") {
                EXPECT_TRUE(WaitText(L"no_line_tip", kNotStarted));
                ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n5")[L"ok"]);
                EXPECT_TRUE(Control(L"no_line_tip").visible);
                EXPECT_EQ(0, Control(L"line_tile").count);
            } else {
                EXPECT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }));
            }
            break;
        }
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ClientLifecycleTest, AnAccountActionWhoseWorkerCannotStartSaysSoAndWorksWhenTriedAgain)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"userCancel": "1"}})"));
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "data": {"device_list": [
      {"deviceId": 11, "deviceOs": "Windows 10", "deviceDetail": "Vexa-PC", "time": "2024-05-01", "current": 1},
      {"deviceId": 12, "deviceOs": "IOS", "deviceDetail": "iPhone 15", "time": "2024-05-02", "current": 0}]}})"));
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "POST", "message": "删除成功"})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"device_list").count == 2; }));
    auto requests = [&](const char* path, const char* method) {
        size_t count = 0;
        for (const Json::Value& entry : vexatest::ApiJournal(svc))
            count += entry["path"].asString() == path && entry["method"].asString() == method;
        return count;
    };
    {
        SCOPED_TRACE("cancelling the account");
        ASSERT_TRUE(driver.Click(main, L"my_opt"));
        ASSERT_TRUE(driver.WaitForControl(main, L"go_unregist_user",
                                          [](const vexatest::ControlState& s) { return s.visible; }));
        ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"cancelaccount"));
        ASSERT_TRUE(driver.Click(main, L"go_unregist_user"));
        HWND box = BoxSaying(L"注销后此账号将被删除，您确定注销吗？");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        box = BoxSaying(kNotStarted);
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_EQ(0u, requests("/v1/user/cancel", "POST"));
        EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId));
    }
    {
        SCOPED_TRACE("removing a device");
        ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n6")[L"ok"]);
        const std::wstring remove = L"1/3";
        ASSERT_TRUE(vexatest::PumpUntil([&] {
            const vexatest::ControlState state = driver.QueryChild(main, L"device_list", remove);
            return state.visible && state.pos.right > state.pos.left;
        }));
        for (const bool refused : {true, false}) {
            if (refused) {
                ASSERT_NO_FATAL_FAILURE(RefuseNextThread(L"deviceoffline"));
            }
            ASSERT_TRUE(driver.ClickChild(main, L"device_list", remove));
            HWND box = BoxSaying(L"是否确认删除设备，删除以后，原设备无法登录");
            ASSERT_NE(nullptr, box);
            ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
            box = BoxSaying(refused ? kNotStarted : L"设备删除成功！");
            ASSERT_NE(nullptr, box);
            ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
            EXPECT_EQ(refused ? 0u : 1u, requests("/v1/device", "POST"));
            EXPECT_EQ(refused ? 2 : 1, Control(L"device_list").count);
        }
    }
    {
        SCOPED_TRACE("the login window's sign-in");
        ASSERT_TRUE(driver.Click(main, L"home_opt"));
        ASSERT_TRUE(
            driver.WaitForControl(main, L"go_switch_user", [](const vexatest::ControlState& s) { return s.visible; }));
        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        HWND box = BoxSaying(L"退出匿名账户之后，需要重新授权一键登录");
        ASSERT_NE(nullptr, box);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        const size_t signIns = requests("/v1/user", "POST");
        // The account's sign-in, then the guest's: each refused once says so
        // on the tip line and leaves both buttons as they were.
        ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"someone@vexa.test"));
        ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"secret-1"));
        for (const wchar_t* button : {L"login_btn", L"device_login_btn"}) {
            SCOPED_TRACE(Utf8(button));
            ASSERT_NO_FATAL_FAILURE(RefuseNextThread(std::wstring(button) == L"login_btn" ? L"login" : L"devicelogin"));
            ASSERT_TRUE(driver.Click(login, button));
            EXPECT_TRUE(driver.WaitForControl(login, L"msg_lab",
                                              [](const vexatest::ControlState& s) { return s.text == kNotStarted; }));
            const vexatest::ControlState account = driver.Query(login, L"login_btn");
            const vexatest::ControlState guest = driver.Query(login, L"device_login_btn");
            EXPECT_TRUE(account.enabled);
            EXPECT_EQ(L"账户登录", account.text);
            EXPECT_TRUE(guest.enabled);
            EXPECT_EQ(L"匿名登录", guest.text);
        }
        EXPECT_EQ(signIns, requests("/v1/user", "POST"));
        ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
        ASSERT_TRUE(WaitForMainPage(main));
    }
}

}  // namespace
}  // namespace clienttest
