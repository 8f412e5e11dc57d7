// A scenario whose check fails while the test service holds the request its
// client waits on, or while its client is connected, ends within seconds:
// its report names the check that failed, neither a client nor a tunnel
// program is left running (not even one a client that ended before left),
// and no later row of its table runs without the service's holds. The
// scenarios that fail are this program's own, run as a program of their own
// (a sub-run of this one, which alone lists them), and watched from here.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

#include <json/json.h>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "test_support.h"

namespace clienttest {
namespace {

const wchar_t kSubRunVariable[] = L"VEXA_FAILING_SCENARIO";
const wchar_t kMarkerVariable[] = L"VEXA_FAILING_SCENARIO_MARKER";
const char kSuite[] = "ScenarioThatFails";
// A line the service does not offer.
const int kNoSuchLine = 99;
// From the failed check to the program's end, on a machine that is not
// overloaded: the client ended, the service stopped, the report written.
const DWORD kFailureCostMs = 8000;

// The scenarios that fail, each with the message its failed check gives
// and what the fixture says it ended at the failure: its clients, at least
// the programs they started (Wine may start helpers of its own below a
// client, more of them on a busy machine) and the holds it let go.
struct FailingRow {
    const char* name;
    const char* what;
    const char* message;
    int clients;
    int leastProcesses;
    int holds;
};
const FailingRow kRows[] = {
    {"AHelpersAssertion", "an ASSERT fails in a helper, and the body would wait for the connect", "no card for line 99",
     1, 0, 1},
    {"AnExpectation", "an EXPECT fails, and the body goes on to wait for the connect",
     "a deliberately wrong count of tunnel programs", 1, 0, 1},
    {"WhileConnected",
     "an EXPECT fails while connected, with tunnel programs that outlive their clients (one of a client that "
     "ended before); the body goes on to wait for the service, then to a table's next row",
     "a deliberately wrong count of tunnel programs while connected", 1, 2, 0},
};
// The fixture's line about what it ended at the failure, read back into its
// counts; false when the output has no such line.
bool EndedCounts(const std::string& printed, int& clients, int& processes, int& holds)
{
    const std::string line = "[ scenario ] after the failed check: ";
    const size_t at = printed.find(line);
    if (at == std::string::npos) return false;
    return std::sscanf(printed.c_str() + at + line.size(),
                       "%d client(s) and %d process(es) the test's clients started ended; %d held", &clients,
                       &processes, &holds) == 3;
}
const int kConnectedRow = 2;
// What the table's next row would report, run without its hold.
const char kNextRowMessage[] = "the next row's tunnel program started while the service held its connect";

// Signs in, starts a connect and keeps the service holding it; then fails
// as its row says, each time as a scenario would go on: waiting for the
// connection (which the hold keeps from coming) and for the client's end.
// The connected row signs in twice, each client with a tunnel program that
// does not follow it: the first is ended while its program waits to be
// taken, the second connects; after its failure it waits for the close its
// client owes the service, and goes on to the next row of a table.
class ScenarioThatFails : public ConnectionFixture {
public:
    explicit ScenarioThatFails(int row) : row_(row) {}

    void TestBody() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
        if (row_ == kConnectedRow) {
            ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_FOLLOW", L"0"}, {L"VEXA_CORE_MODE", L"silent"}}));
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(vexatest::PumpUntilOr([&] { return CoreRuns(); }, [&] { return !Running(); }))
                << "the first client's tunnel program never started";
            StopClient();
            ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_FOLLOW", L"0"}}));
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
            ASSERT_EQ(2, CoreProcesses()) << "the first client's tunnel program did not outlive it";
        } else {
            ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
            ASSERT_TRUE(vexatest::ApiScript(
                svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": "connect"})"));
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return HoldArrived("connect"); })) << "the connect never came";
        }
        // The watcher times the failure from here.
        wchar_t marker[MAX_PATH] = {};
        ASSERT_GT(GetEnvironmentVariableW(kMarkerVariable, marker, MAX_PATH), 0u);
        HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
        if (row_ == 0) {
            ClickLine(kNoSuchLine);
        } else if (row_ == 1) {
            EXPECT_EQ(2, CoreProcesses()) << kRows[row_].message;
        } else {
            EXPECT_EQ(3, CoreProcesses()) << kRows[row_].message;
            // Only the fixture's bound after the failure ends this wait: the
            // ended client never closes its connection.
            const int grant = LastGrant();
            EXPECT_TRUE(vexatest::PumpUntil([&] { return !GrantOpen(grant); })) << "the connection stays open";
            // A table's next row: its connect held, no program may start.
            ASSERT_TRUE(
                vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "pass": true, "hold": "next"})"));
            ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_FOLLOW", L"0"}}));
            DeleteFileW((report + L"process.txt").c_str());
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            EXPECT_TRUE(vexatest::StaysFalse([&] { return CoreRuns(); }, 2000)) << kNextRowMessage;
            return;
        }
        ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
        ExitFromTray();
        EXPECT_TRUE(NothingLeftBehind(true));
    }

private:
    int row_;
};

// Listed only in the sub-run that asks for them: they fail by design.
const bool g_failingRegistered = [] {
    if (GetEnvironmentVariableW(kSubRunVariable, nullptr, 0) == 0) return false;
    for (int i = 0; i < int(sizeof(kRows) / sizeof(kRows[0])); ++i)
        ::testing::RegisterTest(kSuite, kRows[i].name, nullptr, nullptr, __FILE__, __LINE__,
                                [i]() -> ConnectionFixture* { return new ScenarioThatFails(i); });
    return true;
}();

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

bool FileThere(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Processes of this test's slot by name, and the ones below a process.
std::vector<DWORD> ProcessesNamed(const wchar_t* name)
{
    std::vector<DWORD> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) pids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return pids;
}

std::vector<DWORD> Descendants(DWORD root)
{
    std::vector<PROCESSENTRY32W> all;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        all.push_back(entry);
    CloseHandle(snapshot);
    std::vector<DWORD> found = {root};
    for (size_t i = 0; i < found.size(); ++i)
        for (const PROCESSENTRY32W& e : all)
            if (e.th32ParentProcessID == found[i] && e.th32ProcessID != root) found.push_back(e.th32ProcessID);
    found.erase(found.begin());
    return found;
}

// Ends what is left of that name in this test's slot, each by its own id,
// so that the next row starts clean.
void EndLeftovers(const wchar_t* name)
{
    for (DWORD pid : ProcessesNamed(name)) {
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!h) continue;
        TerminateProcess(h, 1);
        WaitForSingleObject(h, vexatest::MustHappenBound());
        CloseHandle(h);
    }
}

// Ends the sub-run and what it started, each by its own process id (the
// sub-run first, so it starts nothing more).
void EndSubRun(HANDLE process)
{
    const std::vector<DWORD> below = Descendants(GetProcessId(process));
    TerminateProcess(process, 1);
    WaitForSingleObject(process, vexatest::MustHappenBound());
    for (DWORD pid : below) {
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!h) continue;
        TerminateProcess(h, 1);
        WaitForSingleObject(h, vexatest::MustHappenBound());
        CloseHandle(h);
    }
}

TEST(ClientScenarioFailure, AFailedCheckEndsTheScenarioWithinSeconds)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::wstring dir = vexatest::MakeTempDir(L"failing-scenario");
    ASSERT_FALSE(dir.empty());
    for (const FailingRow& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::wstring name = Widen(row.name);
        const std::wstring marker = dir + name + L".failing";
        const std::wstring output = dir + name + L".out";
        // GoogleTest's own report of the sub-run: its output file also gets
        // what the client prints.
        const std::wstring json = dir + name + L".json";
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, out);
        std::wstring cmd = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + Widen(kSuite) + L"." + name +
                           L" \"--gtest_output=json:" + json + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = out;
        si.hStdError = out;
        PROCESS_INFORMATION pi = {};
        SetEnvironmentVariableW(kSubRunVariable, L"1");
        SetEnvironmentVariableW(kMarkerVariable, marker.c_str());
        const BOOL started = CreateProcessW(self, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableW(kSubRunVariable, nullptr);
        SetEnvironmentVariableW(kMarkerVariable, nullptr);
        CloseHandle(out);
        ASSERT_TRUE(started);
        CloseHandle(pi.hThread);
        const bool failing = vexatest::PumpUntilOr(
            [&] { return FileThere(marker); }, [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; });
        const ULONGLONG from = GetTickCount64();
        const DWORD bound = vexatest::ScaledBound(kFailureCostMs);
        const bool ended =
            WaitForSingleObject(pi.hProcess, failing ? bound : vexatest::MustHappenBound()) == WAIT_OBJECT_0;
        const DWORD took = DWORD(GetTickCount64() - from);
        if (!ended) EndSubRun(pi.hProcess);
        std::printf("%s: ended %lu ms after its check failed (bound %lu ms)\n", row.name,
                    static_cast<unsigned long>(took), static_cast<unsigned long>(bound));
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        const std::string printed = vexatest::ReadFileBytes(output);
        const int failedBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        [&] {
            ASSERT_TRUE(failing) << "the scenario ended before its check failed";
            EXPECT_TRUE(ended) << "the scenario was still running " << took << " ms after its check failed (bound "
                               << bound << " ms): a wait after the failure did not end within the short bound ("
                               << vexatest::ScaledBound(vexatest::kWaitAfterFailureMs) << " ms)";
            EXPECT_EQ(1u, code);
            EXPECT_TRUE(ProcessesNamed(L"Vexa VPN.exe").empty()) << "a client was left running";
            const size_t cores = ProcessesNamed(L"core.exe").size();
            EXPECT_EQ(0u, cores) << cores
                                 << " tunnel program(s) left running: the fixture did not end what the test's "
                                    "clients started";
            // The fixture said what it did at the failure (the client had
            // gone by then, so nothing of its own is mixed into that line).
            int clients = -1, processes = -1, holds = -1;
            EXPECT_TRUE(EndedCounts(printed, clients, processes, holds) && clients == row.clients &&
                        processes >= row.leastProcesses && holds == row.holds)
                << "the fixture said it ended " << clients << " client(s) and " << processes
                << " process(es) and let go " << holds << " held request(s), not " << row.clients << ", at least "
                << row.leastProcesses << " and " << row.holds
                << ": it did not end the test's clients and what they started, or the service's holds were not "
                   "let go";
            // The failures GoogleTest reported, the first one the check's own.
            Json::Value report;
            Json::Reader().parse(vexatest::ReadFileBytes(json), report);
            const Json::Value& failures = report["testsuites"][0]["testsuite"][0]["failures"];
            ASSERT_TRUE(failures.isArray() && failures.size() > 0) << "no failure in its report";
            EXPECT_NE(std::string::npos, failures[0]["failure"].asString().find(row.message))
                << "its first failure is not the check's: " << failures[0]["failure"].asString();
            for (const Json::Value& failure : failures)
                EXPECT_EQ(std::string::npos, failure["failure"].asString().find(kNextRowMessage))
                    << "a table's row ran after the failure, without the service's holds: "
                    << failure["failure"].asString();
            if (&row == &kRows[kConnectedRow]) {
                EXPECT_NE(std::string::npos, printed.find("the test stops before it starts another client"))
                    << "the scenario went on to a table's next row after its failure";
            }
        }();
        // Its output once, set apart from this test's own lines.
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failedBefore) {
            std::string shown;
            for (size_t start = 0, nl; start < printed.size(); start = nl + 1) {
                nl = printed.find('\n', start);
                if (nl == std::string::npos) nl = printed.size();
                shown += "  | " + printed.substr(start, nl - start) + "\n";
            }
            std::printf("%s's output:\n%s", row.name, shown.c_str());
        }
        EndLeftovers(L"Vexa VPN.exe");
        EndLeftovers(L"core.exe");
        // The next row's client must not find this one's window.
        ASSERT_TRUE(vexatest::PumpUntil([] { return FindWindowW(L"CMainWnd", L"Vexa VPN") == nullptr; }));
    }
    vexatest::RemoveTree(dir);
}

}  // namespace
}  // namespace clienttest
