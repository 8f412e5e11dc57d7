// The crash-dump writer armed for the whole run: an unhandled exception on
// any thread writes "Vexa.dmp" into the current directory, tells the user
// and ends the process. The dump takes that name only once complete, so one
// that does not finish leaves an earlier dump as it was, and one that
// finishes after the user was told that none was recorded never takes it.
#pragma once

#include <windows.h>

// Installs WriteCrashDump as the unhandled-exception filter when enable is
// true, with the thread that will write the dump; nothing otherwise.
void InstallCrashFilter(bool enable);

// The filter: has the dump written (waiting a few seconds at most), shows
// where it went (or that none was recorded) in FatalAppExitW's box and ends
// the process at once when the box is answered.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);
