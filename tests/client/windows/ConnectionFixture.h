// What the scenarios of the connection control and the line and device
// pages share: the test service with two lines (3: trojan, 5: vmess) and,
// when asked, an account of this device with a given membership; the
// stand-in core.exe reporting into a folder of the test; the test build's
// record of the pages it was asked to open (nothing opens); and readers of
// the client's boxes, settings and requests.
#pragma once

#include <windows.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"

namespace clienttest {

// The lines the service offers, by id.
const int kHongKong = 3;      // trojan, sorted first
const int kUnitedStates = 5;  // vmess

// What the client says: a connect's failure on its line, a guest's
// 切换账户 question and a rejected sign-in.
const wchar_t kLineUnusable[] = L"当前节点不可用，请选择更换其他节点";
const wchar_t kGuestQuestion[] = L"退出匿名账户之后，需要重新授权一键登录";
const wchar_t kRejected[] = L"登录已失效，请重新登录";
// On an idle machine the window goes on within this after a way out asked
// while a connect has not answered: far below the half minute the connect
// may wait for its program's port.
const DWORD kGoesOnIdleMs = 6000;

// Runs its function when it goes out of scope: what ends a row of a
// scenario whatever happened in it (holds released, the client ended), so a
// failure is told at once rather than at the test's limit.
struct AtRowEnd {
    std::function<void()> run;
    ~AtRowEnd() { run(); }
};

class ConnectionFixture : public ClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The service's state: the two lines (or the given ones) and, unless
    // userType is null, an account of this device ("guest" sign-in) with that
    // type and expiry; without one the sign-in creates a free guest.
    void SetUpService(const char* userType, const char* expire, const Json::Value* lines = nullptr);
    // The settings file's key as the client reads it, before it starts.
    void WriteSetting(const wchar_t* key, const wchar_t* value);
    std::wstring ReadSetting(const wchar_t* key);

    // Starts the client with the stand-in core and the shell record set up (plus
    // extra variables), waits for the main page and for rows line cards.
    void StartSignedIn(int rows, const std::vector<std::pair<std::wstring, std::wstring>>& extra = {});

    // The service set up anew with a guest of its own, the stand-in updater
    // installed and the client signed in, its tunnel program one that nobody
    // ends outlives it (the core's report of its start emptied).
    void StartGuestWithAnOutlivingCore();
    // Ends the client this test started (its core follows it), so the test
    // can start another.
    void StopClient();
    // Connects on the chosen line with the start button: one tunnel program
    // runs. It gives up at once when the connect fails (the start button
    // back to 点击连接, or a box over it) or the client ends.
    void Connect();
    // "退出程序" from the tray icon's menu.
    void ExitFromTray();

    // The stand-in updater beside the client, recording its start into
    // updaterReport (emptied); the client needs VEXA_UPDATE_REPORT set to it.
    void InstallUpdater();
    // The stand-in updater has been started.
    bool UpdaterStarted();
    // Signed in as the device's guest (the service set up anew), with the
    // stand-in updater installed and a tunnel program that never takes its
    // port (unless extra says otherwise); the connect has its connection from
    // the service, has started that program and waits for its port.
    void ConnectIntoThePortWait(const std::vector<std::pair<std::wstring, std::wstring>>& extra = {});
    // 切换账户 of the guest, its question answered with button (the
    // question may come before or after a connect is given up).
    void SwitchGuestAccount(const wchar_t* button);
    // The update offered on the settings page, as the service announces a
    // newer version now: its box (null when it did not come). OfferTheUpdate
    // accepts it.
    HWND OpenTheUpdateOffer();
    void OfferTheUpdate();
    // A box of the client showing text (or a text holding it) now.
    bool BoxNow(const std::wstring& part) { return BoxHoldingNow(part) != nullptr; }
    HWND BoxHoldingNow(const std::wstring& part);
    // Takes a way out and waits for what the user sees next (next() true):
    // the client goes on without waiting for what it gives up (forWhat, for
    // the message), and no box of the abandoned connect comes instead.
    void WayOutGoesOnAtOnce(const std::function<void()>& take, const std::function<bool()>& next,
                            const char* forWhat = "the connect");
    // The home page with the start button shown, as the user goes back to
    // it (from the settings page, say).
    void ShowHome();
    // The login window of the client shows now.
    bool LoginWindowNow();

    // Every connection the service granted is closed there, each by exactly
    // one close request; the failure tells "connections granted N, open N,
    // closes sent N" and each connection that was not closed once.
    ::testing::AssertionResult GrantsClosedOnce();
    // Connections the service granted so far; the last one's id (0: none);
    // whether that one is open; the close requests sent for it.
    int GrantedConnections();
    int LastGrant();
    bool GrantOpen(int connectid);
    size_t ClosesOf(int connectid);
    // Sets the probe's manual-reset event of that name for a client's
    // process id (what lets a hold of the test build go on once the window
    // may be gone); nothing when it does not exist.
    static void SetProbeEvent(const wchar_t* prefix, DWORD pid);
    // The next disconnection is slow here, whatever the service does: its
    // reset of the proxy waits (the tunnel stays counted as up) until
    // ReleaseTheDisconnection, which works once the window is gone too.
    void HoldTheDisconnection();
    bool DisconnectionHeld();
    void ReleaseTheDisconnection();
    // Ends the stand-in core of the last start by its id (a program that
    // ends at a moment the test chooses) and waits until it has gone.
    void EndCoreNow();
    // A stand-in core by the id it recorded, while it runs (null else).
    static HANDLE OpenRunningCore(unsigned long pid, DWORD access = SYNCHRONIZE);
    // Ends that stand-in core if it still runs: one that does not follow its
    // client (VEXA_CORE_FOLLOW=0), or one that was not to start.
    static void EndCoreIfRunning(unsigned long pid);
    // The id the last started stand-in core recorded (0: none).
    unsigned long LastCoreId();

    // Waits until the named control shows the text (as a wait for what must
    // happen: ClientFixture.h); fails at once when the client has ended.
    ::testing::AssertionResult WaitText(const std::wstring& name, const std::wstring& text,
                                        DWORD atLeastMs = vexatest::kMustHappenMs);
    // WaitText's failure: what the control shows instead, and why.
    ::testing::AssertionResult NotShown(const std::wstring& name, const std::wstring& text, const std::wstring& last);
    vexatest::ControlState Control(const std::wstring& name) { return driver.Query(main, name); }
    // The line card whose item carries the line's id: its index, or -1.
    int LineRow(int lineId);
    // Clicks the line card of that id on the line page (shown first).
    void ClickLine(int lineId);

    // The client's own box of that class once it shows, its text, and a
    // button of it pressed.
    HWND WaitBox(const wchar_t* cls = L"CMsgBoxWnd", DWORD atLeastMs = vexatest::kMustHappenMs);
    std::wstring BoxText(HWND box, const wchar_t* label = L"msgbox_text");
    // Presses a box's button and waits until the box has gone and, unless
    // another modal window follows it, the main window takes input again.
    void PressInBox(HWND box, const wchar_t* button, bool mainComesBack = true);

    // What a client of this test may leave when it is gone or idle: no tunnel
    // program of any run, no system proxy, no file of its own in the temporary
    // folder, the install folder or the working host list (a half-written
    // copy, a crash dump). With clientEnded, the client's process must end
    // as well.
    ::testing::AssertionResult NothingLeftBehind(bool clientEnded);
    // Closing requests (type 2) the service received.
    size_t CloseRequests();
    // Window timers of the client that run every millisecond (the ring
    // finishing once the connect worker has answered).
    int FastTimers();
    // A request has come to the service's hold of that name; the requests
    // held there, and later ones, go on.
    bool HoldArrived(const std::string& name);
    bool ReleaseHold(const std::string& name);
    // A file the stand-in core wrote (see testbed/core/README.md).
    std::string CoreReport(const wchar_t* name);
    // The stand-in core of this test's last start, by the id it recorded.
    HANDLE OpenCore(DWORD access = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION);
    // That stand-in core still runs.
    bool CoreRuns();
    // The tunnel document the core must receive for a share-link fixture of
    // the services' tests (global routing), with the test service as API host.
    std::string ExpectedDocument(const wchar_t* fixture);
    // Addresses the client asked the shell to open, oldest first.
    std::vector<std::string> OpenedUrls();
    // How many times the clients this test started asked the shell to start
    // a program of that file name (ShellExecuteExW: the tunnel program).
    size_t ProgramStarts(const std::string& fileName);
    // The access token the client stored.
    std::wstring StoredToken();

    HWND main = nullptr;
    std::wstring report;                   // the stand-in core's report folder
    std::wstring shellLog;                 // the test build's record of shell calls
    std::vector<std::wstring> tempBefore;  // the temporary folder before the client ran
    std::wstring updaterReport;            // the stand-in updater's report folder
};

}  // namespace clienttest
