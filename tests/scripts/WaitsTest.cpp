// The waits of the test support, against a deadline this test writes
// itself where scripts/slot-run.sh would (the file VEXA_TEST_DEADLINE
// names): a wait for what must happen lasts until shortly before the test's
// deadline and never less than its least bound, follows the deadline when
// it moves, and ends at once when what it waits for has come or can no
// longer come; a check that something must not happen takes its short,
// fixed time whatever the deadline. A bound on a speed the program promises
// grows with the load that slot-run stretches the test's limit by, up to its
// largest stretch, as slot-run hands that to the program. The test service
// lives as long as the test may run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ClientDriver.h"
#include "TestDeadline.h"
#include "TestService.h"
#include "test_support.h"

namespace {

using vexatest::ClientDriver;

// Slack on times that must not be exceeded, on a machine that is not
// overloaded; it grows with the load (ScaledBound).
const DWORD kSlackMs = 5000;

class Waits : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t own[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", own, MAX_PATH) > 0) own_ = own;
        dir_ = vexatest::MakeTempDir(L"waits");
        ASSERT_FALSE(dir_.empty());
        file_ = dir_ + L"deadline";
        SetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", file_.c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", own_.empty() ? nullptr : own_.c_str());
        SetEnvironmentVariableW(L"VEXA_LOADAVG", nullptr);
        vexatest::RemoveTree(dir_);
    }

    // The test's deadline ms from now (earlier when negative).
    void DeadlineIn(LONGLONG ms, bool settle = true)
    {
        ASSERT_NO_FATAL_FAILURE(Replace(file_, std::to_string(LONGLONG(vexatest::UnixNowMs()) + ms) + "\n"));
        if (settle) Settle();
    }
    // Replaces the file's text at once, as slot-run does.
    static void Replace(const std::wstring& path, const std::string& text)
    {
        const std::wstring partial = path + L".new";
        HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr));
        CloseHandle(file);
        ASSERT_TRUE(MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    // No deadline at all, as when a test program runs by hand.
    void NoDeadline()
    {
        SetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", nullptr);
        Settle();
    }
    // The deadline is read again at most every quarter of a second.
    static void Settle() { Sleep(300); }

    static DWORD Took(const std::function<void()>& what)
    {
        const ULONGLONG start = GetTickCount64();
        what();
        return DWORD(GetTickCount64() - start);
    }

    // A process that has already ended.
    static DWORD EndedProcess()
    {
        std::wstring command = L"cmd.exe /c exit";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                            &pi))
            return 0;
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return pi.dwProcessId;
    }

    // The load per core a row plants, and the slowness it must give.
    struct LoadRow {
        const char* what;
        double perCore;
        double expected;
    };
    static std::vector<LoadRow> LoadRows()
    {
        const double most = VEXA_LIMIT_STRETCH_MAX;
        return {
            {"an idle machine", 0, 1},
            {"a busy machine, not overloaded", 0.75, 1},
            {"two and a half times overloaded", 2.5, 2.5},
            {"overloaded past the largest stretch", most + 4, most},
        };
    }
    // Plants a 1-minute load average of perCore times the cores, read where
    // slot-run's limit reads it (VEXA_LOADAVG).
    void PlantLoad(double perCore)
    {
        const std::wstring loadFile = dir_ + L"loadavg";
        const std::string unixPath = vexatest::TestService::UnixPath(loadFile);
        ASSERT_FALSE(unixPath.empty());
        SetEnvironmentVariableW(L"VEXA_LOADAVG", std::wstring(unixPath.begin(), unixPath.end()).c_str());
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        char text[64] = {};
        std::snprintf(text, sizeof(text), "%.2f 0.00 0.00 1/100 1\n", perCore * info.dwNumberOfProcessors);
        ASSERT_NO_FATAL_FAILURE(Replace(loadFile, text));
    }

    std::wstring own_, dir_, file_;
};

const auto kNever = [] { return false; };

// What a user of a loaded machine sees: a wait that cannot succeed gives up
// only shortly before the test's own deadline (20 s before it at least), or
// at its least bound when that is later, or at four times the least bound
// when the program runs with no deadline at all.
TEST_F(Waits, AWaitForWhatMustHappenLastsUntilShortlyBeforeTheDeadline)
{
    const struct {
        const char* what;
        bool deadline;
        LONGLONG deadlineMs;  // from now
        DWORD atLeastMs;
        DWORD expectedMs;
    } rows[] = {
        {"a deadline 24 s ahead: 20 s are left for the test", true, 24000, 100, 4000},
        {"a deadline 21 s ahead: the least bound is longer", true, 21000, 2500, 2500},
        {"a deadline already passed: the least bound", true, -5000, 400, 400},
        {"no deadline: four times the least bound", false, 0, 300, 1200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.deadline)
            ASSERT_NO_FATAL_FAILURE(DeadlineIn(row.deadlineMs));
        else
            NoDeadline();
        // Measured from the deadline's writing: the file was settled meanwhile.
        const DWORD settled = row.deadline ? 300 : 0;
        bool result = true;
        const DWORD took = Took([&] { result = vexatest::PumpUntil(kNever, row.atLeastMs); });
        EXPECT_FALSE(result);
        EXPECT_GE(took + settled + 100, row.expectedMs) << "gave up after " << took << " ms";
        EXPECT_LT(took, row.expectedMs + vexatest::ScaledBound(kSlackMs)) << "went on for " << took << " ms";
    }
}

// Every must-happen wait of the support and the driver keeps that bound.
TEST_F(Waits, EveryKindOfWaitKeepsTheBound)
{
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, never);
    vexatest::ClientDriver driver;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    const struct {
        const char* what;
        std::function<bool()> wait;
    } rows[] = {
        {"PumpUntil", [] { return vexatest::PumpUntil(kNever, 100); }},
        {"PumpUntilOr", [] { return vexatest::PumpUntilOr(kNever, kNever, 100); }},
        {"WaitForObject", [&] { return vexatest::WaitForObject(never, 100); }},
        {"WaitForWindow", [] { return ClientDriver::WaitForWindow(L"VexaNoSuchClass", nullptr, 0, 100) != nullptr; }},
        {"WaitForOwnBox",
         [] { return ClientDriver::WaitForOwnBox(L"CMsgBoxWnd", GetCurrentProcessId(), 100) != nullptr; }},
        {"WaitForControl",
         [&] {
             return driver.WaitForControl(
                 window, L"none", [](const vexatest::ControlState& s) { return s.found; }, 100);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(DeadlineIn(22000));
        bool result = true;
        const DWORD took = Took([&] { result = row.wait(); });
        EXPECT_FALSE(result);
        EXPECT_GE(took + 400, 2000u) << "gave up after " << took << " ms";
        EXPECT_LT(took, 2000 + vexatest::ScaledBound(kSlackMs)) << "went on for " << took << " ms";
    }
    DestroyWindow(window);
    CloseHandle(never);
}

// A machine that gets busier moves the deadline later while a wait runs:
// the wait goes on with it.
TEST_F(Waits, ADeadlineMovedLaterLengthensAWaitUnderWay)
{
    ASSERT_NO_FATAL_FAILURE(DeadlineIn(21000, false));
    const ULONGLONG start = GetTickCount64();
    bool moved = false;
    const DWORD took = Took([&] {
        vexatest::PumpUntil(
            [&] {
                if (!moved && GetTickCount64() - start >= 500) {
                    moved = true;
                    DeadlineIn(22500, false);
                }
                return false;
            },
            0);
    });
    EXPECT_TRUE(moved);
    EXPECT_GE(took, 2800u) << "the wait kept the first deadline";
    EXPECT_LT(took, 3000 + vexatest::ScaledBound(kSlackMs));
}

// A wait whose condition has come, or can no longer come (the process
// whose window it waits for has ended, the window whose control it waits
// for has gone), ends at once however far the deadline is.
TEST_F(Waits, AWaitEndsAtOnceWhenItsConditionHoldsOrCanNoLongerHold)
{
    const DWORD ended = EndedProcess();
    ASSERT_NE(0u, ended);
    HANDLE signalled = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(nullptr, signalled);
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    vexatest::ClientDriver driver;
    ASSERT_NO_FATAL_FAILURE(DeadlineIn(60000));
    const struct {
        const char* what;
        bool expected;
        std::function<bool()> wait;
    } rows[] = {
        {"a condition that holds", true, [] { return vexatest::PumpUntil([] { return true; }); }},
        {"a condition that can no longer hold", false,
         [] { return vexatest::PumpUntilOr(kNever, [] { return true; }); }},
        {"a signalled object", true, [&] { return vexatest::WaitForObject(signalled); }},
        {"a window of an ended process", false,
         [&] { return ClientDriver::WaitForVisibleWindow(L"CMainWnd", nullptr, ended) != nullptr; }},
        {"a box of an ended process", false,
         [&] { return ClientDriver::WaitForOwnBox(L"CMsgBoxWnd", ended) != nullptr; }},
        {"a system box of an ended process", false, [&] { return ClientDriver::WaitForSystemBox(ended) != nullptr; }},
        {"a control of a window that has gone", false,
         [&] { return driver.WaitForControl(gone, L"x", [](const vexatest::ControlState& s) { return s.found; }); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool result = !row.expected;
        const DWORD took = Took([&] { result = row.wait(); });
        EXPECT_EQ(row.expected, result);
        EXPECT_LT(took, vexatest::ScaledBound(2000)) << "went on for " << took << " ms";
    }
    CloseHandle(signalled);
}

// Once a wait has run out against the test's deadline the test's time is
// spent: the waits after it end within their short bound, whatever their
// least bound, so the test reaches its report before the deadline; a
// deadline that moves later gives them their time again. A scenario whose
// check failed asks the same of every wait (EndWaitsSoon). A wait whose
// condition holds still ends at once.
TEST_F(Waits, AfterTheTestsTimeIsSpentTheWaitsEndSoon)
{
    // An idle machine, planted: the short bound stays put while the test runs.
    ASSERT_NO_FATAL_FAILURE(PlantLoad(0));
    const DWORD soon = vexatest::ScaledBound(vexatest::kWaitAfterFailureMs);
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, never);
    const struct {
        const char* what;
        std::function<bool()> wait;
    } rows[] = {
        {"PumpUntil", [] { return vexatest::PumpUntil(kNever); }},
        {"WaitForObject", [&] { return vexatest::WaitForObject(never); }},
        {"WaitForWindow", [] { return ClientDriver::WaitForWindow(L"VexaNoSuchClass", nullptr, 0) != nullptr; }},
    };
    const auto endSoon = [&](const char* after) {
        SCOPED_TRACE(after);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            bool result = true;
            const DWORD took = Took([&] { result = row.wait(); });
            EXPECT_FALSE(result);
            EXPECT_GE(took + 100, soon) << "gave up after " << took << " ms";
            EXPECT_LT(took, soon + vexatest::ScaledBound(1500)) << "went on for " << took << " ms";
        }
        EXPECT_EQ(soon, vexatest::MustHappenBound()) << "a single blocking call's bound";
        EXPECT_TRUE(vexatest::PumpUntil([] { return true; }));
    };

    ASSERT_NO_FATAL_FAILURE(DeadlineIn(21000));
    EXPECT_FALSE(vexatest::PumpUntil(kNever, 100)) << "the wait that spends the test's time";
    endSoon("a wait ran out against the deadline");

    // Later by a few seconds: a wait has its least bound again.
    ASSERT_NO_FATAL_FAILURE(DeadlineIn(21000));
    const DWORD again = soon + 2000;
    const DWORD took = Took([&] { EXPECT_FALSE(vexatest::PumpUntil(kNever, again)); });
    EXPECT_GE(took + 100, again) << "the deadline moved later, and a wait still ended after " << took << " ms";
    EXPECT_LT(took, again + vexatest::ScaledBound(1500)) << "went on for " << took << " ms";

    vexatest::EndWaitsSoon();
    endSoon("a scenario's check failed");
    vexatest::ResetWaits();
    CloseHandle(never);
}

// A check that something must not happen takes its own short time, however
// far the test's deadline, and ends early when it does happen.
TEST_F(Waits, AChecksThatSomethingMustNotHappenStaysShort)
{
    ASSERT_NO_FATAL_FAILURE(DeadlineIn(60000));
    const DWORD self = GetCurrentProcessId();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexaWaitsShown";
    RegisterClassW(&wc);
    HWND shown = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    ASSERT_NE(nullptr, shown);
    const struct {
        const char* what;
        bool expected;
        DWORD expectedMs;
        std::function<bool()> check;
    } rows[] = {
        {"nothing comes", true, 400, [] { return vexatest::StaysFalse(kNever, 400); }},
        {"it comes at once", false, 0, [] { return vexatest::StaysFalse([] { return true; }, 400); }},
        {"no box comes", true, 400, [&] { return ClientDriver::NoOwnBoxWithin(L"CMsgBoxWnd", self, 400); }},
        {"no system box comes", true, 400, [&] { return ClientDriver::NoSystemBoxWithin(self, 400); }},
        {"no such window comes", true, 400,
         [&] { return ClientDriver::NoVisibleWindowWithin(L"VexaNoSuchClass", nullptr, self, 400); }},
        {"a window that is there", false, 0,
         [&] { return ClientDriver::NoVisibleWindowWithin(L"VexaWaitsShown", nullptr, self, 400); }},
        {"a window that may come and does not", true, 400,
         [&] { return ClientDriver::VisibleWindowWithin(L"VexaNoSuchClass", nullptr, self, 400) == nullptr; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool result = !row.expected;
        const DWORD took = Took([&] { result = row.check(); });
        EXPECT_EQ(row.expected, result);
        EXPECT_GE(took + 50, row.expectedMs) << "ended after " << took << " ms";
        EXPECT_LT(took, row.expectedMs + vexatest::ScaledBound(1500)) << "went on for " << took << " ms";
    }
    DestroyWindow(shown);
}

// A speed the program promises is checked against its bound on an idle
// machine times how slow the machine is: the load per core, read where
// slot-run reads it (here a file planted as the stretch test plants it),
// from 1 up to the largest stretch of the test's limit, which slot-run
// hands the program (VEXA_STRETCH_MAX, scripts/slot-bounds.sh).
TEST_F(Waits, AScaledBoundGrowsWithTheLoadUpToTheLimitsLargestStretch)
{
    const double most = VEXA_LIMIT_STRETCH_MAX;
    wchar_t handed[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"VEXA_STRETCH_MAX", handed, 16);
    ASSERT_TRUE(length > 0 && length < 16) << "slot-run handed the program no VEXA_STRETCH_MAX";
    EXPECT_EQ(most, _wtof(handed)) << "the largest stretch handed to the program";
    for (const LoadRow& row : LoadRows()) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(PlantLoad(row.perCore));
        EXPECT_NEAR(row.expected, vexatest::MachineSlowness(), 0.01);
        EXPECT_NEAR(2000 * row.expected, vexatest::ScaledBound(2000), 20.0);
    }
}

// A bound on what a fixed timer of the program decides (a download's time
// limit, the wait for the tunnel program's port) is that timer, which no
// load lengthens, and slack for the work around it, which grows with the
// load as a ScaledBound does: a timer that regresses fails at any load.
TEST_F(Waits, ATimerBoundStretchesItsSlackButNotTheTimer)
{
    ASSERT_GT(GetEnvironmentVariableW(L"VEXA_STRETCH_MAX", nullptr, 0), 0u)
        << "slot-run handed the program no VEXA_STRETCH_MAX";
    const DWORD timerMs = 30000, slackMs = 2000;
    for (const LoadRow& row : LoadRows()) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(PlantLoad(row.perCore));
        EXPECT_NEAR(timerMs + slackMs * row.expected, vexatest::TimerBound(timerMs, slackMs), 20.0)
            << "TimerBound(" << timerMs << ", " << slackMs << ") at a slowness of " << row.expected
            << ": the program's own timer must not stretch with the load, only the slack";
    }
}

// The test service, started for a test with a life shorter than the test's
// (a limit stretched up to 6 times outlasts any fixed one), lives on while
// the deadline slot-run shows the test is ahead, and stops after its life
// once the deadline has long passed or when there is none (by hand).
TEST_F(Waits, TheTestServiceLivesOnWhileTheTestsDeadlineIsAhead)
{
    ASSERT_FALSE(own_.empty()) << "run by slot-run, which shows the test its deadline";
    ASSERT_NO_FATAL_FAILURE(DeadlineIn(-120000, false));
    const std::string passed = vexatest::TestService::UnixPath(file_);
    ASSERT_FALSE(passed.empty());
    const std::wstring passedOnZ = L"Z:" + std::wstring(passed.begin(), passed.end());
    const struct {
        const char* what;
        const wchar_t* deadline;  // VEXA_TEST_DEADLINE of the service
        bool lives;
    } rows[] = {
        {"slot-run's deadline of this test, ahead", own_.c_str(), true},
        {"a deadline passed two minutes ago", passedOnZ.c_str(), false},
        {"no deadline", nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", row.deadline);
        vexatest::TestService service;
        service.SetLifetimeSeconds(1);
        ASSERT_TRUE(service.Start()) << service.Error();
        const auto gone = [&] { return !service.Call(std::string("{\"op\":\"hello\"}"))["ok"].asBool(); };
        if (row.lives)
            EXPECT_TRUE(vexatest::StaysFalse(gone, 4000)) << "the service stopped after its life of 1 s";
        else
            EXPECT_TRUE(vexatest::PumpUntil(gone)) << "the service outlived its life of 1 s";
    }
}

}  // namespace
