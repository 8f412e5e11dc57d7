/*
 * Runs an installed client as a separate process, steers it through its windows with the driver,
 * and checks the result from outside. A test first gives the service its account and lines, then
 * starts the client, connects or picks a line, and finally asks what is left over. Evidence comes
 * from several places: the service's own record of requests and connections, the files that the
 * core and the updater leave under the report folder, the shell log, the registry and the window
 * texts. The members main, client, report and updaterReport are shared by nearly all of it, so the
 * setup and start steps have to come before the steps that click or read. Waits pump messages and
 * often give up early once the client has ended, so a crash shows as a failure with a reason.
 */
#include "ConnectionFixture.h"

#include <algorithm>

#include "ApiService.h"
#include "ProbeProtocol.h"
#include "client/services/account/DeviceIdentity.h"
#include "test_support.h"
#include "tests/client/services/tunnel/TunnelLinks.h"

namespace clienttest {

namespace {

const wchar_t kClientKey[] = L"Software\\Vexa VPN";

// Returns the lines that are closed by a newline; a last piece without one is dropped, so a record
// still being written is not read half. "a\nb" gives just "a", and empty text gives an empty list.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// The one name fills both language fields, so a card shows the same text in either language. A
// higher or lower sort value is passed through as it is.
Json::Value Line(int id, const char* name, const char* protocol, const char* link, int sort)
{
    Json::Value line;
    line["country_id"] = id;
    line["country_cn_name"] = name;
    line["country_en_name"] = name;
    line["test_ip"] = "127.0.0.1";
    line["country_icon"] = "";
    line["country_sort"] = sort;
    line["longitude"] = "0";
    line["latitude"] = "0";
    line["protocol"] = protocol;
    line["node_ip"] = "127.0.0.1";
    line["link"] = link;
    return line;
}

// GetTempPathW ends the path with a backslash, which is why callers append a file name directly.
// If the call fails the zeroed buffer gives an empty string.
std::wstring TempFolder()
{
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    return base;
}

}  // namespace

void ConnectionFixture::SetUp()
{
    ClientFixture::SetUp();
    // A fatal assertion in the base returns from the base's function alone, so it has to be asked
    // for here before anything is built on a failed setup.
    if (HasFatalFailure()) return;
    // The path is used as a plain prefix in what follows (report + name), so it has to end in a
    // separator.
    report = vexatest::MakeTempDir(L"core-report");
    ASSERT_FALSE(report.empty());
    shellLog = report + L"shell-calls.txt";
    // Taken after the report folder is made, so that folder does not count as a leftover wherever
    // it lies, and before the client runs, so what the client adds does. NothingLeftBehind
    // compares against this list.
    tempBefore = vexatest::FolderNames(TempFolder());
    // Global routing: the document is the one the services' tests know.
    WriteSetting(L"global_mode", L"1");
}

void ConnectionFixture::TearDown()
{
    // The client goes first (its core follows it), then what the test set up.
    ClientFixture::TearDown();
    // An empty path means SetUp stopped before the folder existed, and there is nothing to remove.
    if (!report.empty()) vexatest::RemoveTree(report);
}

// Replaces what the service holds, since "clear" is sent along with the new content. A null
// userType registers no account and leaves expire unused; a null lines gives the two default
// lines, Hong Kong with sort 9 and the United States with sort 7.
void ConnectionFixture::SetUpService(const char* userType, const char* expire, const Json::Value* lines)
{
    Json::Value setup;
    setup["clear"] = true;
    if (userType) {
        Json::Value user;
        // The account is tied to the device id computed in the test process, so it matches a
        // client that computes the same id on this machine.
        user["guestDevice"] = GetDeviceId();
        user["userType"] = userType;
        user["expire"] = expire;
        setup["users"].append(user);
    }
    if (lines) {
        setup["lines"] = *lines;
    } else {
        setup["lines"].append(Line(kHongKong, "香港", "trojan", tunneltest::kTrojanLink, 9));
        setup["lines"].append(Line(kUnitedStates, "美国", "vmess", tunneltest::kVmessLink, 7));
    }
    ASSERT_TRUE(vexatest::ApiSetup(svc, Json::FastWriter().write(setup)));
}

void ConnectionFixture::WriteSetting(const wchar_t* key, const wchar_t* value)
{
    WritePrivateProfileStringW(L"config", key, value, Installed(L"configuration.ini").c_str());
}

std::wstring ConnectionFixture::ReadSetting(const wchar_t* key)
{
    // Holds 63 characters and the terminator; a longer value comes back cut. A missing key reads
    // as empty, the same as a key set to nothing.
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"config", key, L"", value, 64, Installed(L"configuration.ini").c_str());
    return value;
}

// Starts the client and returns once the main page shows exactly the given number of line cards.
// The count is of cards, not of service lines: the callers here that use the two default lines
// pass 3. The service must be set up first, because the client loads its lines from it.
void ConnectionFixture::StartSignedIn(int rows, const std::vector<std::pair<std::wstring, std::wstring>>& extra)
{
    std::vector<std::pair<std::wstring, std::wstring>> env = {
        {L"VEXA_CORE_REPORT", report},
        {L"VEXA_CORE_MODE", L"proxy"},
        {L"VEXA_CORE_UPSTREAM", std::to_wstring(svc.HttpsPort())},
        {probe::kShellLogVariable, shellLog},
    };
    // An extra variable replaces the default of the same name instead of being added beside it:
    // VEXA_CORE_MODE=silent takes the place of proxy, while VEXA_UPDATE_REPORT has no default and
    // is appended. Entries are applied in order, so the later of two equal names wins.
    for (const auto& v : extra) {
        bool replaced = false;
        for (auto& e : env)
            if (e.first == v.first) e.second = v.second, replaced = true;
        if (!replaced) env.push_back(v);
    }
    ASSERT_TRUE(StartClient(L"", env));
    main = MainWindow();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(WaitForMainPage(main));
    ASSERT_TRUE(vexatest::PumpUntilOr([&] { return Control(L"line_tile").count == rows; }, [&] { return !Running(); }))
        << "line cards: " << Control(L"line_tile").count;
}

// Sets VEXA_CORE_FOLLOW to 0 so that the core does not end with its client. A test using this has
// to end the core itself, for instance with LastCoreId and EndCoreIfRunning, or NothingLeftBehind
// will report it.
void ConnectionFixture::StartGuestWithAnOutlivingCore()
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(InstallUpdater());
    // Removes the id of an earlier core before the client starts; otherwise OpenCore could take
    // the old process for the new one.
    DeleteFileW((report + L"process.txt").c_str());
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_FOLLOW", L"0"}, {L"VEXA_UPDATE_REPORT", updaterReport}}));
}

// Ends the client the hard way, with no chance to clean up after itself, so a test can see what
// the next start makes of it. The report folder and the settings stay.
void ConnectionFixture::StopClient()
{
    if (!client.hProcess) return;
    TerminateProcess(client.hProcess, 1);
    // TerminateProcess returns before the process is gone, so the wait is needed before another
    // client is started.
    vexatest::WaitForObject(client.hProcess);
    CloseHandle(client.hProcess);
    CloseHandle(client.hThread);
    // The cleared structure makes a second call return at once and keeps the closed handles from
    // being used again.
    client = PROCESS_INFORMATION{};
    main = nullptr;
    // The next client must not find the first one's window on its way out.
    vexatest::PumpUntil([] { return FindWindowW(L"CMainWnd", L"Vexa VPN") == nullptr; });
}

::testing::AssertionResult ConnectionFixture::WaitText(const std::wstring& name, const std::wstring& text,
                                                       DWORD atLeastMs)
{
    // Keeps the text seen at the last poll, so the failure message quotes what the wait actually
    // saw and not a later state.
    std::wstring last;
    if (vexatest::PumpUntilOr(
            [&] {
                last = Control(name).text;
                return last == text;
            },
            [&] { return !Running(); }, atLeastMs))
        return ::testing::AssertionSuccess();
    return NotShown(name, text, last);
}

::testing::AssertionResult ConnectionFixture::NotShown(const std::wstring& name, const std::wstring& text,
                                                       const std::wstring& last)
{
    ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                         << vexatest::Utf8(name) << " shows \"" << vexatest::Utf8(last) << "\", not \""
                                         << vexatest::Utf8(text) << "\"";
    if (!Running()) failure << "; the client has ended";
    // A box the client opened meanwhile usually tells why.
    if (HWND box = vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
        failure << "; a box says \"" << vexatest::Utf8(driver.Query(box, L"msgbox_text").text) << "\"";
    // So does the stand-in core when it gave up (port 10709 is the machine's).
    const std::string coreError = CoreReport(L"error.txt");
    if (!coreError.empty()) failure << "; core: " << coreError;
    return failure;
}

// Finds a card by the line id stored as its tag, since the row depends on how the client orders
// the cards. Each card is addressed as "row/2", so row 1 is "1/2". Gives -1 when no card carries
// the id.
int ConnectionFixture::LineRow(int lineId)
{
    const int rows = Control(L"line_tile").count;
    for (int i = 0; i < rows; ++i)
        if (driver.QueryChild(main, L"line_tile", std::to_wstring(i) + L"/2").tag == static_cast<unsigned>(lineId))
            return i;
    return -1;
}

void ConnectionFixture::ClickLine(int lineId)
{
    const int row = LineRow(lineId);
    ASSERT_GE(row, 0) << "no card for line " << lineId;
    // From the home page as a user goes there; from elsewhere directly.
    if (Control(L"go_select_line").visible)
        ASSERT_TRUE(driver.Click(main, L"go_select_line"));
    else
        ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n5")[L"ok"]);
    const std::wstring item = std::to_wstring(row) + L"/2";
    // A control can be visible before it has been laid out, and a click needs a place to land, so
    // the wait also asks for a width above zero.
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        const vexatest::ControlState state = driver.QueryChild(main, L"line_tile", item);
        return state.visible && state.pos.right > state.pos.left;
    }));
    ASSERT_TRUE(driver.ClickChild(main, L"line_tile", item));
}

// Returns null when no box of the class appears in time. A box that closes while its text is
// awaited ends the wait too, and its handle is still returned, so a non-null result does not prove
// that the box is open.
HWND ConnectionFixture::WaitBox(const wchar_t* cls, DWORD atLeastMs)
{
    HWND box = vexatest::ClientDriver::WaitForOwnBox(cls, client.dwProcessId, atLeastMs);
    // The box is up once its texts are in (a message box has them from its
    // creation, the membership prompt from "windowinit"); a click then waits
    // for its button's place.
    if (box)
        vexatest::PumpUntilOr(
            [&] {
                return !driver.Query(box, L"msgbox_text").text.empty() || !driver.Query(box, L"tip_lab").text.empty();
            },
            [&] { return !IsWindow(box); });
    return box;
}

std::wstring ConnectionFixture::BoxText(HWND box, const wchar_t* label)
{
    return driver.Query(box, label).text;
}

// Pass false for mainComesBack when the button leads to the main window closing or staying
// disabled; waiting for it to be enabled would then run into the timeout.
void ConnectionFixture::PressInBox(HWND box, const wchar_t* button, bool mainComesBack)
{
    ASSERT_TRUE(driver.Click(box, button));
    // The box's modal loop ends after the box has gone; until then the main
    // window is disabled and input for it is not taken.
    ASSERT_TRUE(
        vexatest::PumpUntil([&] { return !IsWindow(box) && (!mainComesBack || !main || IsWindowEnabled(main)); }));
}

::testing::AssertionResult ConnectionFixture::NothingLeftBehind(bool clientEnded)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // Streaming into a success does not turn it into a failure, so the first finding replaces the
    // result and later ones are appended. All leftovers end up in one message.
    bool clean = true;
    auto fail = [&](const std::string& what) {
        if (clean) result = ::testing::AssertionFailure() << "left behind:";
        clean = false;
        result << " " << what << ";";
    };
    // With clientEnded false the process is not looked at, and the remaining checks apply to a
    // client that may still be running.
    if (clientEnded && WaitForExit() == STILL_ACTIVE) {
        // What it still shows usually tells why.
        std::string what = "the client's process";
        if (HWND box = vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
            what += " (a box says \"" + vexatest::Utf8(driver.Query(box, L"msgbox_text").text) + "\")";
        else if (main && IsWindow(main))
            what += IsWindowVisible(main) ? " (its window shown)" : " (its window hidden)";
        fail(what);
    }
    // A tunnel program follows its client within its own poll.
    int cores = 0;
    // The count is stored inside the condition, so the message gives the number from the last poll
    // before time ran out.
    if (!vexatest::PumpUntil([&] { return (cores = CoreProcesses()) == 0; })) fail(std::to_string(cores) + " core.exe");
    const LanProxy proxy = QueryLanProxy();
    if (proxy.enabled) fail("the system proxy " + vexatest::Utf8(proxy.server));
    for (const std::wstring& name : vexatest::FolderNames(installDir, L"*.tmp"))
        fail(vexatest::Utf8(installDir + name));
    for (const std::wstring& name : vexatest::FolderNames(installDir, L"*.dmp"))
        fail(vexatest::Utf8(installDir + name));
    wchar_t local[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH) > 0) {
        const std::wstring hosts = std::wstring(local) + L"\\Vexa VPN\\";
        for (const std::wstring& name : vexatest::FolderNames(hosts, L"*.tmp")) fail(vexatest::Utf8(hosts + name));
    }
    // The binary search needs tempBefore in ascending order. Names present before the test are
    // passed over; a file that another program puts in the folder meanwhile is reported as well.
    for (const std::wstring& name : vexatest::FolderNames(TempFolder()))
        if (!std::binary_search(tempBefore.begin(), tempBefore.end(), name)) fail(vexatest::Utf8(TempFolder() + name));
    return result;
}

size_t ConnectionFixture::CloseRequests()
{
    // Type 2 is the request that closes a connection; each comparison adds 0 or 1.
    size_t count = 0;
    for (const Json::Value& request : ConnectRequests()) count += request["type"].asInt() == 2;
    return count;
}

// Tells whether a request has reached the named hold. An unknown name reads as null, which counts
// as 0 and gives false.
bool ConnectionFixture::HoldArrived(const std::string& name)
{
    return vexatest::ApiCall(svc, "api_holds")["holds"][name]["arrived"].asInt() > 0;
}

bool ConnectionFixture::ReleaseHold(const std::string& name)
{
    Json::Value args;
    args["hold"] = name;
    return vexatest::ApiCall(svc, "api_release", args)["ok"].asBool();
}

// Counts the entries whose name starts with "timer" and whose value ends in ",1" with something
// before it: "50,1" counts, while "50,0" and a bare ",1" do not.
int ConnectionFixture::FastTimers()
{
    int count = 0;
    for (const auto& entry : driver.Ask(main, L"timers"))
        if (entry.first.compare(0, 5, L"timer") == 0 && entry.second.size() > 2 &&
            entry.second.compare(entry.second.size() - 2, 2, L",1") == 0)
            ++count;
    return count;
}

std::string ConnectionFixture::CoreReport(const wchar_t* name)
{
    return vexatest::ReadFileBytes(report + name);
}

// The caller closes the handle. Null means either that no id has been reported yet or that the
// process can no longer be opened, so polling this waits for the core to start.
HANDLE ConnectionFixture::OpenCore(DWORD access)
{
    const std::string pid = CoreReport(L"process.txt");
    return pid.empty() ? nullptr : OpenProcess(access, FALSE, std::stoul(pid));
}

bool ConnectionFixture::CoreRuns()
{
    HANDLE core = OpenCore(SYNCHRONIZE);
    if (!core) return false;
    // Opening is not enough, because an ended process can still be opened while someone holds a
    // handle to it. A process handle is signalled once the process ends, so a timeout at zero wait
    // means it is running.
    const bool runs = WaitForSingleObject(core, 0) == WAIT_TIMEOUT;
    CloseHandle(core);
    return runs;
}

std::string ConnectionFixture::ExpectedDocument(const wchar_t* fixture)
{
    std::string doc = vexatest::ReadFileBytes(
        vexatest::SourcePath(std::wstring(L"tests/client/services/tunnel/data/tunnel/") + fixture));
    while (!doc.empty() && (doc.back() == '\n' || doc.back() == '\r')) doc.pop_back();
    const std::string from = "\"domain:api.vexa.example\"";
    const size_t at = doc.find(from);
    // The sentence is returned as if it were the document, so the caller's comparison fails and
    // prints the reason.
    if (at == std::string::npos) return "fixture without the API host rule";
    doc.replace(at, from.size(), "\"domain:127.0.0.1:" + std::to_string(svc.HttpsPort()) + "\"");
    return doc + "\n";
}

std::vector<std::string> ConnectionFixture::OpenedUrls()
{
    // Each line: verb, file, parameters, directory, show; the file is the
    // address (no address here holds a tab or a backslash).
    std::vector<std::string> urls;
    for (const std::string& line : SplitLines(vexatest::ReadFileBytes(shellLog))) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // Takes the second field: "open\tX\t\t\t1" gives X. Without a second tab the length
        // becomes huge and substr simply runs to the end of the line.
        urls.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    return urls;
}

// Counts starts by file name alone, ignoring case. The doubled backslashes do no harm because the
// text after the last one is compared: "C:\\\\app\\\\Update.exe" counts for "update.exe". A line
// without a slash is compared whole.
size_t ConnectionFixture::ProgramStarts(const std::string& fileName)
{
    // Each line: the file, its backslashes doubled.
    size_t starts = 0;
    for (const std::string& line : SplitLines(vexatest::ReadFileBytes(shellLog + probe::kProgramLogSuffix))) {
        const size_t slash = line.find_last_of("\\/");
        if (_stricmp(line.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), fileName.c_str()) == 0) ++starts;
    }
    return starts;
}

std::wstring ConnectionFixture::StoredToken()
{
    wchar_t value[512] = {};
    // The size is in bytes, not characters. A token too long for the buffer makes the call fail
    // and reads as empty, like a missing one.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kClientKey, L"token", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"";
    return value;
}

void ConnectionFixture::Connect()
{
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    // Until the click is taken the button still says 点击连接; once it has
    // left it, 点击连接 again (with the failure's box) is a connect that
    // failed, and so is a box over a button that never left it.
    std::wstring shown;
    // Separates the idle text before the click is taken from the same text after a failed connect.
    // Both conditions below share it with shown: the first updates them, the second decides from
    // them whether to give up.
    bool left = false;
    const bool connected = vexatest::PumpUntilOr(
        [&] {
            shown = Control(L"start_btn").text;
            if (shown != L"点击连接") left = true;
            return shown == L"连接成功";
        },
        [&] {
            if (!Running()) return true;
            // Another text, such as the one shown while starting, means the connect is still under
            // way, so the wait goes on.
            if (shown != L"点击连接") return false;
            return left || vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId) != nullptr;
        });
    ASSERT_TRUE(connected ? ::testing::AssertionSuccess() : NotShown(L"start_btn", L"连接成功", shown));
    ASSERT_EQ(1, CoreProcesses());
}

void ConnectionFixture::ExitFromTray()
{
    HWND menu = OpenTrayMenu(main, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    // "退出程序", the last item.
    ASSERT_TRUE(PickFromTrayMenu(main, menu, 3));
}

// Has to run before the client starts if updaterReport is to be passed in its environment. The
// report lies inside the report folder and goes with it in TearDown.
void ConnectionFixture::InstallUpdater()
{
    ASSERT_TRUE(
        CopyFileW(vexatest::BinaryPath(L"testbed/updater/update.exe").c_str(), Installed(L"update.exe").c_str(), FALSE))
        << "the stand-in update.exe is not built";
    updaterReport = report + L"updater\\";
    CreateDirectoryW(updaterReport.c_str(), nullptr);
    // UpdaterStarted takes this file's presence as the sign of a start, so one left from earlier
    // would be a false positive.
    DeleteFileW((updaterReport + L"commandline.txt").c_str());
}

bool ConnectionFixture::UpdaterStarted()
{
    // Until InstallUpdater has run the path is empty, and the file name alone would be looked up
    // in the current directory.
    return !updaterReport.empty() &&
           GetFileAttributesW((updaterReport + L"commandline.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Leaves the client in the middle of a connect: the core process exists, but the button has not
// reached its connected text. Tests then try the ways out of that state.
void ConnectionFixture::ConnectIntoThePortWait(const std::vector<std::pair<std::wstring, std::wstring>>& extra)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(InstallUpdater());
    DeleteFileW((report + L"process.txt").c_str());
    std::vector<std::pair<std::wstring, std::wstring>> env = {{L"VEXA_CORE_MODE", L"silent"},
                                                              {L"VEXA_UPDATE_REPORT", updaterReport}};
    // Added after the defaults, so a caller's value for the same name wins when StartSignedIn
    // merges the list in order.
    env.insert(env.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, env));
    // The service keeps the requests of earlier rows.
    const size_t requests = ConnectRequests().size();
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"正在启动"));
    // The program is up: the connect has its connection from the service
    // and waits for the port.
    HANDLE core = nullptr;
    // The wait stops at the first handle it gets, so there is a single one to close.
    ASSERT_TRUE(vexatest::PumpUntilOr([&] { return (core = OpenCore()) != nullptr; }, [&] { return !Running(); }))
        << "the tunnel program never started";
    CloseHandle(core);
    // One more than before the click shows that the connect asked the service once and has not
    // retried or closed yet.
    ASSERT_EQ(requests + 1, ConnectRequests().size());
}

// Returns the offer's box, or null at the first step that fails. The service must announce the
// version before the check is clicked, and the client's clock is moved on by 61 seconds so that an
// earlier check does not suppress this one.
HWND ConnectionFixture::OpenTheUpdateOffer()
{
    if (!vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.6"}})")) return nullptr;
    if (!driver.Click(main, L"set_opt")) return nullptr;
    if (!driver.WaitForControl(main, L"check_version",
                               [](const vexatest::ControlState& s) { return s.visible && s.pos.right > s.pos.left; }))
        return nullptr;
    // The check runs at most once a minute from the system's start.
    driver.Ask(main, L"clock\nadd\n61000");
    if (!driver.Click(main, L"check_version")) return nullptr;
    return BoxSaying(L"发现新版本，是否立即更新？");
}

void ConnectionFixture::OfferTheUpdate()
{
    HWND offer = OpenTheUpdateOffer();
    ASSERT_NE(nullptr, offer) << "the update was not offered";
    ASSERT_TRUE(AnswerBox(offer, L"msgbox_ok"));
}

// Looks once, without waiting. Boxes of other processes and hidden ones are skipped, and the text
// may hold more than the given part.
HWND ConnectionFixture::BoxHoldingNow(const std::wstring& part)
{
    for (HWND box = FindWindowExW(nullptr, nullptr, L"CMsgBoxWnd", nullptr); box;
         box = FindWindowExW(nullptr, box, L"CMsgBoxWnd", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(box, &pid);
        if (pid == client.dwProcessId && IsWindowVisible(box) && BoxText(box).find(part) != std::wstring::npos)
            return box;
    }
    return nullptr;
}

void ConnectionFixture::ShowHome()
{
    if (Control(L"start_btn").visible) return;
    ASSERT_TRUE(driver.Click(main, L"home_opt"));
    ASSERT_TRUE(driver.WaitForControl(main, L"start_btn", [](const vexatest::ControlState& s) {
        return s.visible && s.pos.right > s.pos.left;
    })) << "the home page did not show";
}

bool ConnectionFixture::LoginWindowNow()
{
    return vexatest::ClientDriver::FindNow(L"CLoginWnd", L"登录", client.dwProcessId, true) != nullptr;
}

// Closed connections are counted too, since the service keeps them in its list with an open flag.
int ConnectionFixture::GrantedConnections()
{
    return static_cast<int>(vexatest::ApiCall(svc, "api_state")["connections"].size());
}

// Gives 0 when nothing has been granted.
int ConnectionFixture::LastGrant()
{
    const Json::Value connections = vexatest::ApiCall(svc, "api_state")["connections"];
    return connections.empty() ? 0 : connections[connections.size() - 1]["connectid"].asInt();
}

// An id that the service does not list gives false, the same answer as a closed connection.
bool ConnectionFixture::GrantOpen(int connectid)
{
    const Json::Value connections = vexatest::ApiCall(svc, "api_state")["connections"];
    for (const Json::Value& connection : connections)
        if (connection["connectid"].asInt() == connectid) return connection["open"].asBool();
    return false;
}

size_t ConnectionFixture::ClosesOf(int connectid)
{
    size_t closes = 0;
    for (const Json::Value& request : ConnectRequests())
        closes += request["type"].asInt() == 2 && request["connectid"].asInt() == connectid;
    return closes;
}

::testing::AssertionResult ConnectionFixture::GrantsClosedOnce()
{
    // Each granted connection must be closed and have exactly one close request. With grants 7 and
    // 8 and closes sent for 7 twice, 7 is listed with closes 2 and 8 with closes 0. No grants at
    // all is a success.
    const Json::Value connections = vexatest::ApiCall(svc, "api_state")["connections"];
    std::vector<int> closed;
    for (const Json::Value& request : ConnectRequests())
        if (request["type"].asInt() == 2) closed.push_back(request["connectid"].asInt());
    int open = 0;
    std::string wrong;
    for (const Json::Value& connection : connections) {
        const int id = connection["connectid"].asInt();
        const long closes = std::count(closed.begin(), closed.end(), id);
        open += connection["open"].asBool() ? 1 : 0;
        if (closes != 1 || connection["open"].asBool())
            wrong += "; connection " + std::to_string(id) + ": closes " + std::to_string(closes) +
                     (connection["open"].asBool() ? ", open" : ", closed");
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "connections granted " << connections.size() << ", open " << open
                                         << ", closes sent " << closed.size() << wrong;
}

// Returns a handle that the caller closes, or null for id 0, an ended process or another program.
// The access must include SYNCHRONIZE, or the wait below fails and a running core is reported as
// null. The query right is added here for reading the image path.
HANDLE ConnectionFixture::OpenRunningCore(unsigned long pid, DWORD access)
{
    HANDLE core = pid ? OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
    if (!core) return nullptr;
    // The id may have been given to another process since.
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    // Nine is the length of "\core.exe"; with the backslash compared too, a name such as
    // "mycore.exe" does not match.
    const bool ours =
        QueryFullProcessImageNameW(core, 0, image, &size) && size > 9 && _wcsicmp(image + size - 9, L"\\core.exe") == 0;
    if (ours && WaitForSingleObject(core, 0) == WAIT_TIMEOUT) return core;
    CloseHandle(core);
    return nullptr;
}

void ConnectionFixture::EndCoreIfRunning(unsigned long pid)
{
    if (HANDLE core = OpenRunningCore(pid, SYNCHRONIZE | PROCESS_TERMINATE)) {
        TerminateProcess(core, 1);
        vexatest::WaitForObject(core);
        CloseHandle(core);
    }
}

// Remembering this id lets a test find the core after the client has gone. 0 means no core has
// reported, and OpenRunningCore accepts it as none.
unsigned long ConnectionFixture::LastCoreId()
{
    const std::string pid = CoreReport(L"process.txt");
    return pid.empty() ? 0 : std::stoul(pid);
}

void ConnectionFixture::SwitchGuestAccount(const wchar_t* button)
{
    ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
    HWND question = BoxSaying(kGuestQuestion);
    ASSERT_NE(nullptr, question) << "切换账户 asked nothing";
    ASSERT_TRUE(AnswerBox(question, button));
}

// Arm this before the step that disconnects. DisconnectionHeld then tells when the client has got
// there, and ReleaseTheDisconnection lets it go on.
void ConnectionFixture::HoldTheDisconnection()
{
    ASSERT_EQ(L"1", driver.Ask(main, L"resethold\narm")[L"ok"]);
}

bool ConnectionFixture::DisconnectionHeld()
{
    return driver.Ask(main, L"resethold")[L"reached"] == L"1";
}

void ConnectionFixture::SetProbeEvent(const wchar_t* prefix, DWORD pid)
{
    // The event is opened, not created, so when the process has made no such event the call does
    // nothing.
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, (prefix + std::to_wstring(pid)).c_str())) {
        SetEvent(event);
        CloseHandle(event);
    }
}

void ConnectionFixture::ReleaseTheDisconnection()
{
    if (client.hProcess) SetProbeEvent(probe::kResetHoldRelease, client.dwProcessId);
}

void ConnectionFixture::EndCoreNow()
{
    HANDLE core = OpenCore(SYNCHRONIZE | PROCESS_TERMINATE);
    ASSERT_NE(nullptr, core) << "no tunnel program to end";
    TerminateProcess(core, 1);
    // The result is kept so that the handle is closed before the assertion can leave the function.
    const bool gone = vexatest::WaitForObject(core);
    CloseHandle(core);
    ASSERT_TRUE(gone) << "the tunnel program did not end";
}

void ConnectionFixture::WayOutGoesOnAtOnce(const std::function<void()>& take, const std::function<bool()>& next,
                                           const char* forWhat)
{
    // The clock starts before the step is taken, so time spent inside take counts towards the
    // bound.
    const ULONGLONG asked = GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(take());
    // The abandoned connect's box would say the user was kept waiting.
    ASSERT_TRUE(vexatest::PumpUntilOr(next, [&] { return BoxNow(kLineUnusable); }))
        << "the client did not go on; the connect's box: " << BoxNow(kLineUnusable);
    const ULONGLONG took = GetTickCount64() - asked;
    // The wait above can succeed late, so the time is checked separately; going over the bound
    // fails the test but lets it carry on.
    EXPECT_LT(took, vexatest::ScaledBound(kGoesOnIdleMs))
        << "the way out waited for " << forWhat << ": " << took << " ms";
}

}  // namespace clienttest
