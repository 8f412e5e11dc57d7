// Seams of the client's test build in the program's own import table: the
// shell's ShellExecuteW (every call recorded; web addresses never opened),
// the tick count (a clock the tests can move) and the window timers
// (recorded, so a test can fire one without waiting for it), and the
// worker threads' start (refused for a chosen worker on request), the
// crash dump's writing, the clearing of its delete mark and its renaming
// (held on request) with the clock of its
// bounds (stands still on request), and the writes of the proxy setting
// (one held on request), the routing mode's read (held on request) and the
// program's closes and ends of handles (their stale uses counted). The
// deliverable has none of this:
// the seams are installed by the probe only.
#pragma once

#include <windows.h>

#include <string>

#include "client/services/common/WorkerThreads.h"

namespace probeseams {

// Patches the import table of the running program. Called once, on the UI
// thread, before WinMain.
void Install();

// The tick count the client sees: the real one plus an offset.
DWORD FedTickCount();
// Moves the client's clock so that it reads tick now; returns it.
DWORD SetTickCount(DWORD tick);
// Moves the client's clock forward by ms; returns the new reading.
DWORD AdvanceTickCount(DWORD ms);

// "count=N" and "timer<i>=<window>,<id>,<period>" for the window timers set
// and not yet killed.
std::wstring DescribeTimers();
// Posts WM_TIMER for every live timer of that period, as if it had expired;
// the number of timers fired.
int FireTimers(UINT period);
// Timers of that period set from now on are recorded without starting, so
// they expire only through FireTimers; 0 ends the hold for later timers.
void HoldTimers(UINT period);

// From now on the crash dump's MiniDumpWriteDump first waits for a lock that
// a thread of the probe holds until ReleaseCrashHolds (for good, unless a
// test releases it), as a dump does when a thread it stopped holds what it
// needs. False when the program imports no MiniDumpWriteDump.
bool HoldCrashDumps();
// From now on the crash dump's rename (MoveFileExW onto a "Vexa.dmp") waits
// until ReleaseCrashHolds before it is made, as a rename does on a slow or
// busy disk. False when the program imports no MoveFileExW.
bool HoldCrashRenames();
// From now on a clearing of a file's delete mark (SetFileInformationByHandle
// with FileDispositionInfo and DeleteFile FALSE: the crash dump's partial
// file kept) waits until ReleaseCrashHolds before it is made, as a call on a
// slow or busy disk does. False when the program imports no
// SetFileInformationByHandle.
bool HoldCrashMarks();
// A thread of the probe takes the loader lock and the process's environment
// lock (the PEB lock) and keeps them until the process ends, as a thread
// does that is ended or stopped in the middle of loading a library or
// reading the environment. False when the system has no such locks.
bool HoldProcessLocks();
// A held dump, clearing or rename has been reached and waits.
bool CrashHoldReached();
// The held dump, clearing or rename goes on.
void ReleaseCrashHolds();

// The crash dump's bounds and the downloads' common end read GetTickCount64:
// from now on it stands still for the whole program, moving only by
// AdvanceTickCount64, and the timed waits on a condition variable
// (SleepConditionVariableSRW) time out on it rather than on the system's
// time. False when the program imports neither.
bool FreezeTickCount64();
// Moves the standing clock forward by ms, ending the timed waits it takes
// past their timeout; returns the new reading.
ULONGLONG AdvanceTickCount64(DWORD ms);

// The next count thread starts of workers running worker (started through
// any window's CWindowMultiThreadManager) fail as _beginthreadex fails;
// other threads start as ever. A count of 0 or a null worker ends the
// refusal.
void RefuseThreadStarts(int count, WorkerProc worker);
// The thread starts of workers running worker asked for so far (refused ones
// too), through any window's CWindowMultiThreadManager.
int ThreadStartsOf(WorkerProc worker);

// The next write that sets the system proxy waits until another thread has
// changed the proxy (a reset), is made only then, and returns only once
// another thread has changed it again (each wait at most 10 s): a slow
// worker whose write lands right after a reset.
void HoldNextProxyWrite();
// A write is held now.
bool ProxyWriteHeld();

// The next write that sets the system proxy is made at once, with its
// announcement to the running programs; its thread then waits until
// ReleaseKeptProxyWrite (at most 120 s), whether or not it is asked to stop
// meanwhile: a connect that has set the proxy and is slow to go on, as a
// worker busy in its probes is, and whose end after a stop comes late.
void KeepNextProxyWrite();
void ReleaseKeptProxyWrite();
// A worker's thread held at a seam: it waits now; it was asked to stop while
// it waited; its id (0 before one was held).
struct HeldWorker {
    bool held = false;
    bool stopped = false;
    DWORD thread = 0;
};
HeldWorker KeptProxyWriteState();

// The next reset of the system proxy (a per-connection write through
// InternetSetOptionW) waits before it is made until the event
// kResetHoldRelease + this process's id is set, at most ms (120 s at most).
void HoldNextProxyReset(DWORD ms = 120000);
// A reset waits now, or has waited.
bool ProxyResetHoldReached();

// The program's OleUninitialize, the first step of its shut-down once the
// main window's loop has ended, waits until the event kEndHoldRelease + this
// process's id is set (at most 120 s), after setting kEndHoldReached + the
// id. False when the program imports no OleUninitialize.
bool HoldTheEnd();

// The next read of the routing mode (GetPrivateProfileIntW of global_mode)
// on a thread other than the window's, as a connect makes it between the
// service's reply and its program's start, waits until
// ReleaseRoutingRead (at most 120 s), whether or not its worker is asked to
// stop meanwhile: a connect slow on a busy disk.
void HoldNextRoutingRead();
void ReleaseRoutingRead();
HeldWorker HeldRoutingReadState();

// The program's own TerminateProcess on a value that names no process, and
// its CloseHandle of a value that names nothing open: a handle used after it
// was closed. Counted since the start.
unsigned StaleHandleUses();

}  // namespace probeseams
