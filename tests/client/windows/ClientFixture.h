// What the client's scenario tests share: the local test service with its
// REST API, the client's test build installed as "C:\Program Files\Vexa
// VPN\Vexa VPN.exe" with config.dat pointing at that service and the
// stand-in core.exe beside it, the client started and ended by its own
// process id, the probe's driver, and readers of what the system holds
// (tray icons, the LAN proxy, the client's log). Scenario tests change
// machine-wide state (the system proxy, the single client, the tray), so
// they run one at a time.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AtFailure.h"
#include "ClientDriver.h"
#include "TestService.h"
#include "test_support.h"

namespace clienttest {

// The LAN proxy as WinINet reports it.
struct LanProxy {
    bool enabled = false;
    std::wstring server;
};
LanProxy QueryLanProxy();
// Sets (server non-empty) or clears the LAN proxy as another program would.
bool SetLanProxy(const std::wstring& server);

// Icons in the shell's notification area (Wine's stand-alone tray); -1 when
// the shell shows no tray at all.
int TrayIconCount();

// Removes the icon (window, id) from the shell as a restarted shell would
// have lost it.
bool DropTrayIcon(HWND window, UINT id);

// Opens the client's tray menu as a right click on its icon does and waits
// until the menu shows; nullptr if it did not (or the client has ended).
HWND OpenTrayMenu(HWND window, DWORD pid);
// Picks the item at index of the open tray menu by keys, as a user would, or
// closes it with -1, and waits until the menu has gone.
bool PickFromTrayMenu(HWND window, HWND menu, int index);

// The entries of a client log decrypted by the Linux helper, independent of
// the client's cipher; fails when the log is malformed.
::testing::AssertionResult DecryptLog(const std::wstring& log, std::vector<std::string>& entries);

// One ShellExecuteW call of the client as the test build's probe recorded
// it (ProbeProtocol.h, kShellLogVariable).
struct ShellCall {
    std::wstring verb, file, parameters, directory;
    int show = 0;
};

// A scenario ends at its first failed check (fatal or not), before anything
// else waits: every client this test started (those that ended before too)
// and what they started are ended (each by its own process), the service
// lets go of every request it holds and holds none from then on, and the
// test's waits end soon (TestDeadline.h); a failed ASSERT ends the test's
// step at once, however deep in a helper (AtFailure.h). The test starts no
// client after that: the next row of a table would test without its holds,
// so the test's step ends there instead. A passing scenario ends its client
// as it always did.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the installed client with its current folder (default: the
    // install folder) and extra environment variables (name, value). False
    // when it cannot be started; after a failed check of the test it ends
    // the test's step instead (above).
    bool StartClient(const std::wstring& currentDir = L"",
                     const std::vector<std::pair<std::wstring, std::wstring>>& env = {});
    // Starts another copy and returns its process handle (the caller closes
    // it; a failed check ends the copy too).
    HANDLE StartSecondClient();
    // The waits here are for what must happen: at least the ms given and
    // then as long as the test's time allows (TestDeadline.h), ending at
    // once when the client's process has ended or the window has gone.

    // Waits for the client's process to end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD atLeastMs = vexatest::kMustHappenMs);
    // Its exit code now, or STILL_ACTIVE.
    DWORD ExitCode() const;
    bool Running() const;

    // The client's main window once it exists (null when it did not come).
    HWND MainWindow(DWORD atLeastMs = vexatest::kMustHappenMs);
    // Waits until the main window shows its main page (the guest signed in),
    // laid out.
    bool WaitForMainPage(HWND window, DWORD atLeastMs = vexatest::kMustHappenMs);
    // Keeps the status request from being answered, so the client stays on
    // its loading page.
    void HoldStatus();

    // Every ShellExecuteW call of the clients this test started, in order.
    std::vector<ShellCall> ShellCalls() const;
    // Our message box (CMsgBoxWnd) of the client once it shows its text;
    // null when none came.
    HWND WaitForMessageBox(DWORD atLeastMs = vexatest::kMustHappenMs);
    // The client's message box whose text holds part (or, with whole, is
    // it), once it shows: other boxes may be open beneath it. Null when none
    // came.
    HWND BoxHolding(const std::wstring& part, DWORD atLeastMs = vexatest::kMustHappenMs, bool whole = false);
    // The same for a box whose whole text is text.
    HWND BoxSaying(const std::wstring& text) { return BoxHolding(text, vexatest::kMustHappenMs, true); }
    // Clicks the named control of a box and waits until the box has gone.
    bool AnswerBox(HWND box, const std::wstring& button);
    // Waits until the window's thread has handled every message posted to
    // it so far.
    bool PostedHandled(HWND window);
    // Clicks a point of the screen through the X server, as a user's mouse
    // does, and returns once the click is with the server (queued for the
    // client, which may not have read it yet).
    bool XClickSent(POINT screen);
    // Ends a client that is not connected as its user does, by the tray
    // menu's 退出程序, and lets go of its process: the next StartClient
    // starts a new one.
    void ExitFromTrayAndForgetProcess(HWND window);
    // Tunnel programs (core.exe) running on this machine.
    static int CoreProcesses();
    // Requests to /v1/node/connect as their decrypted data, oldest first.
    std::vector<Json::Value> ConnectRequests();

    // With VEXA_SNAPSHOT_DIR set, saves the screen as <dir>/<name>.png (for
    // people to look at; nothing is asserted on it).
    void Snapshot(const std::wstring& name);
    static bool WantSnapshots();

    std::wstring Installed(const std::wstring& name) const { return installDir + name; }

    vexatest::TestService svc;
    vexatest::ClientDriver driver;
    std::wstring installDir;  // ends in a backslash
    std::wstring shellLog;    // where the probe records ShellExecuteW calls
    PROCESS_INFORMATION client = {};

private:
    // What the first failed check does (above).
    void EndAfterFailure();
    // Ends the test's step, as a failed ASSERT does, once a check has failed.
    void StopAfterFailure();
    // Keeps a copy of a started client's handle, so that its process id stays
    // its own while the test runs.
    void Remember(HANDLE process);

    std::unique_ptr<vexatest::AtFailure> atFailure_;
    bool failed_ = false;          // a check of the test has failed
    std::vector<HANDLE> clients_;  // every client process the test started
};

}  // namespace clienttest
