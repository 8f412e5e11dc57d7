// What the armed crash-dump writer costs a process that never faults: it
// stands for the whole run, so it holds no handle and commits no more than
// Wine commits for any thread (a stack of 1 MiB at the least, and 1 MiB for
// its calls into the system). The symbol handler set up in advance held
// some 45 handles and 3 MiB in the client, and the writer on the program's
// default stack 1 MiB more.
#include "client/windows/CrashDump.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(CrashDumpCostTest, TheArmedWriterHoldsNoHandleAndLittleMemory)
{
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(nullptr);
    const DWORD handles = vexatest::HandleCount();
    const size_t committed = vexatest::CommittedPrivateBytes();
    InstallCrashFilter(true);
    // The writer readies itself on its own thread: the counters are read once
    // they have stayed the same for a second.
    DWORD handlesNow = 0;
    size_t committedNow = 0;
    int steady = 0;
    for (int i = 0; i < 150 && steady < 10; ++i) {
        Sleep(100);
        const DWORD h = vexatest::HandleCount();
        const size_t c = vexatest::CommittedPrivateBytes();
        steady = (h == handlesNow && c == committedNow) ? steady + 1 : 0;
        handlesNow = h;
        committedNow = c;
    }
    SetUnhandledExceptionFilter(previous);
    EXPECT_LE(handlesNow, handles);
    EXPECT_LT(committedNow, committed + 2560 * 1024)
        << (committedNow - committed) / 1024 << " KiB committed by the writer";
}

}  // namespace
