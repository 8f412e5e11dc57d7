// The client's run-time figures, each beside a reference measured in the
// same run, printed as BENCH lines (see scripts/bench.sh):
//   BENCH<TAB>figure<TAB>value<TAB>reference<TAB>reference value<TAB>unit<TAB>detail
// It drives the client's test build through the scenario harness: the test
// service, the stand-in core and the probe. With VEXA_BENCH_SMOKE=1 the
// counts are small and no timing is judged; a figure that cannot be taken
// fails the run either way.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ConnectionFixture.h"
#include "ProbeProtocol.h"
#include "BenchRows.h"
#include "test_support.h"

namespace clienttest {
namespace {

using benchrows::Median;
using benchrows::Row;
using benchrows::Smoke;

const double kMiB = 1024.0 * 1024.0;

// A count from the environment (for trying things by hand), else the run's.
int Count(const wchar_t* variable, int full, int smoke)
{
    wchar_t value[16] = {};
    if (GetEnvironmentVariableW(variable, value, 16) > 0 && _wtoi(value) > 0) return _wtoi(value);
    return Smoke() ? smoke : full;
}

std::string Fixed(double value, int decimals = 1)
{
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

unsigned long long Field(const std::map<std::wstring, std::wstring>& reply, const wchar_t* key)
{
    const auto it = reply.find(key);
    return it == reply.end() ? 0 : _wcstoui64(it->second.c_str(), nullptr, 10);
}

// Milliseconds from the process's creation to its first drawn frame, from a
// reply "created=<file time>\npainted=<file time>"; negative when not yet.
double StartUpMs(const std::map<std::wstring, std::wstring>& reply)
{
    const unsigned long long created = Field(reply, L"created");
    const unsigned long long painted = Field(reply, L"painted");
    if (created == 0 || painted == 0 || painted < created) return -1;
    return static_cast<double>(painted - created) / 10000.0;
}

std::map<std::wstring, std::wstring> ParseReply(const std::string& text)
{
    std::map<std::wstring, std::wstring> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = text.substr(start, nl - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[std::wstring(line.begin(), line.begin() + eq)] = std::wstring(line.begin() + eq + 1, line.end());
    }
    return out;
}

struct Memory {
    bool ok = false;
    double peakWorkingSet = 0, privateBytes = 0;  // bytes, from outside
    double committed = 0;                         // committed private bytes, counted inside
    double handles = 0;                           // kernel handles, counted inside
};

Memory MemoryOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    Memory memory;
    memory.ok =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)) != FALSE;
    memory.peakWorkingSet = static_cast<double>(counters.PeakWorkingSetSize);
    // Wine answers 0 for PrivateUsage but fills PagefileUsage, which Windows
    // documents as the same commit charge.
    memory.privateBytes =
        static_cast<double>(counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage);
    return memory;
}

// The reference program, started as the client is: a new process with the
// file it reports its first frame into.
class BareWindow {
public:
    ~BareWindow() { Stop(); }
    bool Start(const std::wstring& result)
    {
        result_ = result;
        DeleteFileW(result_.c_str());
        const std::wstring program = vexatest::BinaryPath(L"testbed/bench/bare_window.exe");
        std::wstring cmd = L"\"" + program + L"\" \"" + result_ + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        return CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) !=
               FALSE;
    }
    // Waits for the report; the start-up in milliseconds, negative on failure.
    double WaitStartUp()
    {
        double ms = -1;
        vexatest::PumpUntil(
            [&] {
                report_ = ParseReply(vexatest::ReadFileBytes(result_));
                ms = StartUpMs(report_);
                return ms >= 0;
            },
            20000);
        return ms;
    }
    double Committed() const { return static_cast<double>(Field(report_, L"private")); }
    double Handles() const { return static_cast<double>(Field(report_, L"handles")); }
    HANDLE Process() const { return pi_.hProcess; }
    void Stop()
    {
        if (!pi_.hProcess) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
        pi_ = PROCESS_INFORMATION{};
        DeleteFileW(result_.c_str());
    }

private:
    std::wstring result_;
    std::map<std::wstring, std::wstring> report_;
    PROCESS_INFORMATION pi_ = {};
};

class ClientBench : public ConnectionFixture {
protected:
    void SetUp() override
    {
        // Every client this run starts times its first frame.
        SetEnvironmentVariableW(probe::kTimeFirstPaintVariable, L"1");
        // A thousand cycles outlast the service's default life.
        svc.SetLifetimeSeconds(4 * 3600);
        ConnectionFixture::SetUp();
        scratch_ = vexatest::MakeTempDir(L"bench");
        ASSERT_FALSE(scratch_.empty());
    }
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        if (!scratch_.empty()) vexatest::RemoveTree(scratch_);
    }

    // Starts the bare window once: its start-up (ms) and, when asked, its
    // memory after the frame.
    double BareStartUp(Memory* memory = nullptr)
    {
        BareWindow bare;
        if (!bare.Start(scratch_ + L"bare.txt")) return -1;
        const double ms = bare.WaitStartUp();
        if (memory) {
            *memory = MemoryOf(bare.Process());
            memory->committed = bare.Committed();
            memory->handles = bare.Handles();
        }
        return ms;
    }

    // Starts the client: the start-up (ms) to its first drawn frame, the
    // loading page (the sign-in's requests come after it).
    double ClientStartUp()
    {
        if (!StartClient(L"", {{L"VEXA_CORE_REPORT", report}})) return -1;
        main = MainWindow();
        double ms = -1;
        if (main)
            vexatest::PumpUntil(
                [&] {
                    ms = StartUpMs(driver.Ask(main, L"firstpaint"));
                    return ms >= 0;
                },
                20000);
        StopClient();
        return ms;
    }

    // The same from a copy of the client without its debug sections, started
    // from a folder of its own (the loading page needs nothing beside it).
    double StrippedStartUp(const std::wstring& program)
    {
        std::wstring cmd = L"\"" + program + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return -1;
        double ms = -1;
        if (HWND window = vexatest::ClientDriver::WaitForWindow(L"CMainWnd", nullptr, pi.dwProcessId, 15000))
            vexatest::PumpUntil(
                [&] {
                    ms = StartUpMs(driver.Ask(window, L"firstpaint"));
                    return ms >= 0;
                },
                20000);
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        vexatest::PumpUntil([] { return FindWindowW(L"CMainWnd", L"Vexa VPN") == nullptr; }, 5000);
        return ms;
    }

    // Fires the start ring's finishing timer (1 ms, ~10 ms under Wine) until
    // the button shows the text: the look changes only after a full ring, and
    // the worker's time is what a cycle should measure.
    bool FinishRing(const std::wstring& text)
    {
        return vexatest::PumpUntil(
            [&] {
                if (Control(L"start_btn").text == text) return true;
                driver.Ask(main, L"firetimer\n1\n360");
                return Control(L"start_btn").text == text;
            },
            30000);
    }

    // One connect and disconnect through the start button; false with why.
    ::testing::AssertionResult Cycle(DWORD& lastCore)
    {
        if (!driver.Click(main, L"start_btn")) return ::testing::AssertionFailure() << "no start button to connect";
        if (!FinishRing(L"连接成功"))
            return ::testing::AssertionFailure()
                   << "not connected: " << WaitText(L"start_btn", L"连接成功", 0).message();
        const std::string core = CoreReport(L"process.txt");
        const DWORD corePid = core.empty() ? 0 : std::stoul(core);
        if (corePid == 0 || corePid == lastCore) return ::testing::AssertionFailure() << "no new core started";
        lastCore = corePid;
        HANDLE coreProcess = OpenProcess(SYNCHRONIZE, FALSE, corePid);
        if (!driver.Click(main, L"start_btn")) return ::testing::AssertionFailure() << "no start button to disconnect";
        if (!FinishRing(L"点击连接")) return ::testing::AssertionFailure() << "not disconnected";
        const bool coreEnded = !coreProcess || WaitForSingleObject(coreProcess, 5000) == WAIT_OBJECT_0;
        if (coreProcess) CloseHandle(coreProcess);
        if (!coreEnded) return ::testing::AssertionFailure() << "core " << corePid << " still runs";
        if (QueryLanProxy().enabled) return ::testing::AssertionFailure() << "the proxy was left set";
        return ::testing::AssertionSuccess();
    }

    void MeasureMemory(const std::string& suffix);

    std::wstring scratch_;
};

// Cold starts (a new process each time; the wineserver stays up), the bare
// window and the client taking turns so that a change in the machine's load
// reaches both.
TEST_F(ClientBench, StartUp)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    wchar_t strippedCopy[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"VEXA_BENCH_STRIPPED_CLIENT", strippedCopy, MAX_PATH), 0u)
        << "no copy without debug sections given";
    const std::wstring strippedDir = scratch_ + L"stripped\\";
    ASSERT_TRUE(CreateDirectoryW(strippedDir.c_str(), nullptr));
    const std::wstring stripped = strippedDir + L"Vexa VPN.exe";
    ASSERT_TRUE(CopyFileW(strippedCopy, stripped.c_str(), FALSE));
    const int starts = Count(L"VEXA_BENCH_STARTS", 15, 3);
    std::vector<double> bare, client, lean;
    for (int i = 0; i < starts; ++i) {
        const double b = BareStartUp();
        ASSERT_GE(b, 0) << "the bare window reported no frame";
        bare.push_back(b);
        const double c = ClientStartUp();
        ASSERT_GE(c, 0) << "the client reported no first frame";
        client.push_back(c);
        const double l = StrippedStartUp(stripped);
        ASSERT_GE(l, 0) << "the client without debug sections reported no first frame";
        lean.push_back(l);
    }
    const auto range = [](const std::vector<double>& v) {
        return Fixed(*std::min_element(v.begin(), v.end())) + ".." + Fixed(*std::max_element(v.begin(), v.end()));
    };
    const std::string detail = "median of " + std::to_string(starts) + " cold starts (wineserver kept up); ";
    Row("start-up to the loading page's first frame", Median(client), "bare Win32 window", Median(bare), "ms",
        detail + "client " + range(client) + ", bare " + range(bare) + "; target <= 1.5x");
    Row("start-up, without debug sections", Median(lean), "bare Win32 window", Median(bare), "ms",
        detail + range(lean) + "; Wine reads the whole image in");
}

// Memory after sign-in, the line page and one connect, beside the bare
// window's after its first frame; the rows' names end in suffix.
void ClientBench::MeasureMemory(const std::string& suffix)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_NO_FATAL_FAILURE(ClickLine(kHongKong));
    // Back home the way the line page offers.
    ASSERT_TRUE(vexatest::PumpUntil(
        [&] { return Control(L"start_btn").visible || driver.Click(main, L"return_home_page"); }, 5000))
        << "the home page did not come back";
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"start_btn").visible; }, 5000));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(FinishRing(L"连接成功")) << WaitText(L"start_btn", L"连接成功", 0).message();
    Memory client = MemoryOf(this->client.hProcess);
    ASSERT_TRUE(client.ok) << "GetProcessMemoryInfo failed: " << GetLastError();
    const std::map<std::wstring, std::wstring> counters = driver.Ask(main, L"counters");
    client.committed = static_cast<double>(Field(counters, L"private"));
    client.handles = static_cast<double>(Field(counters, L"handles"));
    ASSERT_GT(client.committed, 0) << "the client gave no counters";
    ASSERT_GT(client.handles, 0) << "the client gave no handle count";
    Memory bare;
    ASSERT_GE(BareStartUp(&bare), 0);
    ASSERT_TRUE(bare.ok);
    ASSERT_GT(bare.handles, 0) << "the bare window gave no handle count";
    Row(("peak working set" + suffix).c_str(), client.peakWorkingSet / kMiB, "bare Win32 window",
        bare.peakWorkingSet / kMiB, "MiB", "signed in, line page, one connect; target <= 40 MiB");
    Row(("committed private bytes" + suffix).c_str(), client.committed / kMiB, "bare Win32 window",
        bare.committed / kMiB, "MiB", "same state; VirtualQuery over the address space, inside each process");
    Row(("private memory in use" + suffix).c_str(), client.privateBytes / kMiB, "bare Win32 window",
        bare.privateBytes / kMiB, "MiB", "same state; PagefileUsage as Wine reports it (PrivateUsage is 0)");
    Row(("handles" + suffix).c_str(), client.handles, "bare Win32 window", bare.handles, "count",
        "same state; every handle value tried, inside each process");
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(FinishRing(L"点击连接"));
}

TEST_F(ClientBench, Memory)
{
    MeasureMemory("");
}

// Wine reads a whole image whose sections are not page-aligned into memory,
// debug sections included, where Windows maps only the pages it touches:
// the same program without its debug sections shows what a Windows loader
// would hold. scripts/bench.sh makes that copy.
TEST_F(ClientBench, MemoryWithoutDebugSections)
{
    wchar_t stripped[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"VEXA_BENCH_STRIPPED_CLIENT", stripped, MAX_PATH), 0u)
        << "no copy without debug sections given";
    ASSERT_TRUE(CopyFileW(stripped, Installed(L"Vexa VPN.exe").c_str(), FALSE)) << "cannot install the copy";
    MeasureMemory(" (without debug sections)");
}

// The time the run gives the cycles, in seconds.
double CycleBudgetSeconds()
{
    return 60.0 * Count(L"VEXA_BENCH_CYCLE_MINUTES", 30, 30);
}

// How many cycles fit the time the run gives them, from the pace of the
// first ones: a cycle takes 2 s on an idle machine and up to 20 s on a busy
// one, and the whole program must end within its limit (scripts/bench.sh).
int CyclesForBudget(int done, double secondsSoFar, int most)
{
    const double budget = CycleBudgetSeconds();
    const double perCycle = secondsSoFar / std::max(1, done);
    const int fit = perCycle > 0 ? static_cast<int>(budget / perCycle) : most;
    return std::max(std::min(most, fit), std::min(most, 2 * done));
}

// Connect and disconnect through the start button, sampling the client's
// counters every so many cycles; each cycle must leave no core and no proxy.
// The full run makes 1,000 cycles, or as many as fit its time after the
// first ten; a machine that gets busier after them makes the later cycles
// slower than that pace, so the cycles also end, sampled there, once their
// time is spent (after twice the first ten at least). A count given by
// VEXA_BENCH_CYCLES is made whole.
TEST_F(ClientBench, ConnectCycles)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    wchar_t given[16] = {};
    const bool sized = !Smoke() && GetEnvironmentVariableW(L"VEXA_BENCH_CYCLES", given, 16) == 0;
    const int kPaceCycles = 10;
    int cycles = Count(L"VEXA_BENCH_CYCLES", 1000, 6);
    int every = std::max(1, Count(L"VEXA_BENCH_SAMPLE", cycles / 10, 2));
    struct Sample {
        int cycle;
        double privateBytes;
        DWORD handles, gdi, user, windows;
        double resident;  // Wine's "page file" figure of the client, from outside
    };
    std::vector<Sample> samples;
    DWORD lastCore = 0;
    const ULONGLONG started = GetTickCount64();
    for (int i = 1; i <= cycles; ++i) {
        ASSERT_TRUE(Cycle(lastCore)) << "cycle " << i;
        const double spent = static_cast<double>(GetTickCount64() - started) / 1000.0;
        if (sized && i == kPaceCycles) {
            cycles = CyclesForBudget(i, spent, cycles);
            every = std::max(1, Count(L"VEXA_BENCH_SAMPLE", cycles / 10, 2));
        }
        if (sized && i >= 2 * kPaceCycles && i < cycles && spent >= CycleBudgetSeconds()) cycles = i;
        if (i % every != 0 && i != cycles) continue;
        // Counted from inside the client: Wine answers another process's handle
        // count with 0.
        const std::map<std::wstring, std::wstring> counters = driver.Ask(main, L"counters");
        ASSERT_EQ(1u, counters.count(L"handles")) << "the client gave no counters";
        Sample s = {i,
                    static_cast<double>(Field(counters, L"private")),
                    static_cast<DWORD>(Field(counters, L"handles")),
                    static_cast<DWORD>(Field(counters, L"gdi")),
                    static_cast<DWORD>(Field(counters, L"user")),
                    static_cast<DWORD>(Field(counters, L"windows")),
                    MemoryOf(client.hProcess).privateBytes};
        ASSERT_GT(s.windows, 0u) << "no windows counted";
        ASSERT_GT(s.privateBytes, 0) << "no private bytes";
        ASSERT_GT(s.handles, 0u) << "no handle count";
        samples.push_back(s);
    }
    const double seconds = static_cast<double>(GetTickCount64() - started) / 1000.0;
    ASSERT_GE(samples.size(), 2u) << "too few samples to compare";
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    std::string memoryTrail, residentTrail, handleTrail, gdiTrail, userTrail, windowTrail;
    for (const Sample& s : samples) {
        const std::string sep = memoryTrail.empty() ? "" : " ";
        memoryTrail += sep + Fixed(s.privateBytes / kMiB, 2);
        residentTrail += sep + Fixed(s.resident / kMiB, 2);
        handleTrail += sep + std::to_string(s.handles);
        gdiTrail += sep + std::to_string(s.gdi);
        userTrail += sep + std::to_string(s.user);
        windowTrail += sep + std::to_string(s.windows);
    }
    const std::string at = " at " + std::to_string(last.cycle) + " cycles";
    const std::string from = "at " + std::to_string(first.cycle);
    const std::string every_ = "every " + std::to_string(every) + ": ";
    Row(("committed private bytes" + at).c_str(), last.privateBytes / kMiB, from.c_str(), first.privateBytes / kMiB,
        "MiB", every_ + memoryTrail + "; target <= 1.02x");
    Row(("private memory in use" + at).c_str(), last.resident / kMiB, from.c_str(), first.resident / kMiB, "MiB",
        every_ + residentTrail + " (PagefileUsage as Wine reports it)");
    Row(("handles" + at).c_str(), last.handles, from.c_str(), first.handles, "count", every_ + handleTrail);
    Row(("GDI objects" + at).c_str(), last.gdi, from.c_str(), first.gdi, "count",
        every_ + gdiTrail + (last.gdi == 0 && first.gdi == 0 ? " (Wine answers 0)" : ""));
    Row(("USER objects" + at).c_str(), last.user, from.c_str(), first.user, "count",
        every_ + userTrail + (last.user == 0 && first.user == 0 ? " (Wine answers 0)" : ""));
    Row(("windows" + at).c_str(), last.windows, from.c_str(), first.windows, "count",
        every_ + windowTrail + " (the USER objects that can be counted)");
    Row("connect/disconnect cycle", seconds * 1000.0 / cycles, "-", 0, "ms",
        std::to_string(cycles) + " cycles in " + Fixed(seconds) + " s, each leaving no core and no proxy");
}

}  // namespace
}  // namespace clienttest
