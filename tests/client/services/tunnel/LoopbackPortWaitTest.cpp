// The wait for the tunnel program's port, with the stand-in core.exe started
// as the connect worker starts it: one that listens at once or late, one
// that never listens, one that ends at once, and a stop while it waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/LoopbackPortWait.h"
#include "test_support.h"

namespace {

const unsigned short kTunnelPort = 10709;

const char* Name(PortWait result)
{
    switch (result) {
    case PortWait::Accepting:
        return "accepting";
    case PortWait::ProgramEnded:
        return "program ended";
    case PortWait::Stopped:
        return "stopped";
    case PortWait::TimedOut:
        return "timed out";
    }
    return "?";
}

// The stand-in with the client's arguments and these variables (empty: not
// set); it follows this process, so it cannot outlive the test.
HANDLE StartStandIn(const wchar_t* mode, const wchar_t* listenMs, const wchar_t* end)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } env[] = {{L"VEXA_CORE_MODE", mode}, {L"VEXA_CORE_LISTEN_MS", listenMs}, {L"VEXA_CORE_END", end}};
    for (const auto& e : env) SetEnvironmentVariableW(e.name, *e.value ? e.value : nullptr);
    std::wstring command = L"core.exe " + BuildCoreCommandLine("{}\n", GetCurrentProcessId());
    const std::wstring program = vexatest::BinaryPath(L"testbed/core/core.exe");
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL started =
        CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    for (const auto& e : env) SetEnvironmentVariableW(e.name, nullptr);
    if (!started) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

struct Stopper {
    HANDLE event;
    DWORD afterMs;
    ULONGLONG setAt;
};

DWORD WINAPI StopLater(void* param)
{
    Stopper* stopper = static_cast<Stopper*>(param);
    Sleep(stopper->afterMs);
    stopper->setAt = GetTickCount64();
    SetEvent(stopper->event);
    return 0;
}

TEST(LoopbackPortWaitTest, EndsWhenThePortAcceptsTheProgramEndsTheUserStopsOrTheBoundPasses)
{
    const DWORD kMustHappen = 0;  // bound: as long as a test may wait for what must happen
    struct Row {
        const char* what;
        const wchar_t* mode;
        const wchar_t* listenMs;
        const wchar_t* end;
        DWORD stopAfterMs;  // 0: no stop
        DWORD boundMs;
        PortWait expected;
        DWORD atLeastMs;  // it cannot be over sooner (the bound itself, when it passes)
        DWORD slackMs;    // 0: no promise of speed; else it is over within this beyond atLeastMs on an idle machine
    };
    const Row rows[] = {
        {"a program that listens at once: accepting", L"proxy", L"", L"", 0, kMustHappen, PortWait::Accepting, 0, 0},
        {"a program that listens 2 s after its start: accepting after them", L"proxy", L"2000", L"", 0, kMustHappen,
         PortWait::Accepting, 2000, 0},
        {"a program that listens 4 s after its start: accepting after them", L"proxy", L"4000", L"", 0, kMustHappen,
         PortWait::Accepting, 4000, 0},
        {"a program that never listens: over at the bound", L"silent", L"", L"", 0, 3000, PortWait::TimedOut, 3000,
         1000},
        {"a program that ends at once: over at once", L"silent", L"", L"exit:1:0", 0, kMustHappen,
         PortWait::ProgramEnded, 0, 3000},
        {"the user stops while it waits: over at once", L"silent", L"", L"", 1000, kMustHappen, PortWait::Stopped, 1000,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(nullptr, stop);
        const ULONGLONG start = GetTickCount64();
        HANDLE program = StartStandIn(row.mode, row.listenMs, row.end);
        ASSERT_NE(nullptr, program) << "the stand-in core.exe is not built";
        Stopper stopper = {stop, row.stopAfterMs, 0};
        HANDLE stopThread = row.stopAfterMs ? CreateThread(nullptr, 0, StopLater, &stopper, 0, nullptr) : nullptr;
        const PortWait result =
            WaitForLoopbackPort(kTunnelPort, program, stop, row.boundMs ? row.boundMs : vexatest::MustHappenBound());
        const ULONGLONG over = GetTickCount64();
        if (stopThread) {
            EXPECT_TRUE(vexatest::WaitForObject(stopThread));
            CloseHandle(stopThread);
        }
        EXPECT_STREQ(Name(row.expected), Name(result));
        EXPECT_GE(over - start, row.atLeastMs);
        if (row.slackMs) {
            EXPECT_LT(over - start, vexatest::TimerBound(row.atLeastMs, row.slackMs));
        }
        if (row.stopAfterMs) {
            ASSERT_NE(0u, stopper.setAt);
            EXPECT_LT(static_cast<LONGLONG>(over - stopper.setAt), vexatest::ScaledBound(500))
                << "the stop was not seen at once";
        }
        // The wait leaves the program as it found it: running, unless it ended itself.
        DWORD code = 0;
        GetExitCodeProcess(program, &code);
        EXPECT_EQ(row.expected == PortWait::ProgramEnded ? 1u : static_cast<DWORD>(STILL_ACTIVE), code);
        TerminateProcess(program, 99);
        EXPECT_TRUE(vexatest::WaitForObject(program));
        CloseHandle(program);
        CloseHandle(stop);
    }
}

}  // namespace
