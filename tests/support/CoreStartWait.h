// The stand-in tunnel program is a Windows program under Wine: on a busy
// machine it can take seconds to start, while the client probes its port
// half a second after starting it (three times), as it can with a tunnel
// program that starts at once. The test builds therefore let the client's
// start of core.exe return only once the stand-in has taken its port (or
// has ended), so a busy machine makes a connect slower, never a failure.
// The probing itself, and every failure of the stand-in, stay as they are.
#pragma once

#include <windows.h>

#include <string>

namespace vexatest {

// The event the stand-in with this process id sets once its port is taken
// (at the same point in its start when it listens nowhere). Both sides
// create it, so either may come first; the stand-in keeps its handle for
// its whole life.
inline std::wstring CoreReadyEventName(DWORD processId)
{
    return L"Local\\VexaCoreReady." + std::to_wstring(processId);
}

// Patches the running program's ShellExecuteExW: a start of a program named
// core.exe that hands back its process waits until that program's ready
// event is set or the program has ended (at most kCoreStartWaitMs). Other
// starts are untouched.
void WaitForCoreReadyOnStart();

// A bound the stand-in's start never reaches while it can still come: on an
// idle machine it takes well under a second.
const DWORD kCoreStartWaitMs = 180000;

}  // namespace vexatest
