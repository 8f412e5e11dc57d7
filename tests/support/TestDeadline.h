// How long a test may wait for something that must happen. A busy machine
// makes a test slower, never red: such a wait ends when its condition holds,
// when the caller sees that it can no longer hold, or when the test's own
// deadline comes near, never at a fixed bound that a slow machine can pass.
// scripts/slot-run.sh keeps the test's deadline (Unix milliseconds) in the
// file VEXA_TEST_DEADLINE names, moving it later as the machine gets busier;
// a wait leaves the test a quarter of the time that was left when it began
// (20 s at least) for its own checks, tear-down and report. A program run by
// hand, with no deadline, waits kNoDeadlineFactor times the least bound.
// A wait for something that must NOT happen is short and fixed: StaysFalse
// (test_support.h) and the driver's No...Within checks.
// Once the test's time is spent (a wait ran out against its deadline) or a
// scenario's check has failed (EndWaitsSoon), nothing it waits for is worth
// the rest of that time: every must-happen wait then ends within
// kWaitAfterFailureMs (times MachineSlowness) unless what it waits for comes
// sooner, so the test reaches its report and tear-down, whose waits for
// what does come (a killed process's end) still get their moment.
#pragma once

#include <windows.h>

namespace vexatest {

// The least bound of a wait for something that must happen, when the caller
// names none; on an idle machine nothing needs nearly as long.
const DWORD kMustHappenMs = 20000;
// With no deadline published, a wait lasts this many times its least bound.
const DWORD kNoDeadlineFactor = 4;
// How long a must-happen wait lasts, on a machine that is not overloaded,
// once the test has failed or its time is spent.
const DWORD kWaitAfterFailureMs = 3000;

// One wait for something that must happen: it may end once it has lasted
// at least atLeastMs and the test's deadline, less the margin, has come.
class MustHappen {
public:
    explicit MustHappen(DWORD atLeastMs = kMustHappenMs);
    // Whether the wait has had all its time.
    bool Over() const;
    // How long it has lasted, in ms.
    DWORD Elapsed() const;
    // At most ms, less when the wait is over sooner: how long to block
    // before looking again.
    DWORD Slice(DWORD ms) const;

private:
    ULONGLONG start_;      // GetTickCount64 at its start
    ULONGLONG startUnix_;  // Unix ms at its start
    DWORD atLeast_;
    mutable bool ranOut_ = false;  // it spent the test's time: over for good
};

// From now on in this test every must-happen wait ends soon (above): what a
// scenario asks at its first failed check, once it has ended its client
// and let go of what the test service held.
void EndWaitsSoon();
// A test starts with the waits their full time (the failure listener calls
// it as each test starts).
void ResetWaits();

// How long, from now, a single blocking call that must succeed may take
// (a SendMessageTimeout, a socket's receive timeout): the bound MustHappen
// would give it.
DWORD MustHappenBound(DWORD atLeastMs = kMustHappenMs);

// How slow the machine is now: the 1-minute load average per core, at
// least 1 and at most the stretch scripts/slot-run.sh gives a test's limit
// (VEXA_STRETCH_MAX; 1 when no test limit runs, by hand). The load is read
// where the limit's reads it: /proc/loadavg, or the file VEXA_LOADAVG names.
double MachineSlowness();
// A bound on how long something of the program's own may take (a speed its
// behaviour promises, or a hold that must outlast the test's next steps),
// given in ms of a machine that is not overloaded: that many times
// MachineSlowness.
DWORD ScaledBound(DWORD idleMs);
// A bound on something that a fixed timer of the program's own decides (a
// download's time limit, a wait for a port): the timer itself, which a busy
// machine does not lengthen, plus slack for the work around it that does
// grow with the load. So a timer that regresses fails at any load.
DWORD TimerBound(DWORD timerMs, DWORD idleSlackMs);

// The test's deadline in Unix ms as last published; 0 when there is none.
ULONGLONG TestDeadlineUnixMs();
// The time now in Unix ms.
ULONGLONG UnixNowMs();

}  // namespace vexatest
