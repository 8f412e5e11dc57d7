// What can become of a worker before its procedure begins, brought about on
// purpose: the tests of what a worker holds (its parameter, its connect) see
// it let go whichever way the worker goes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ImportPatch.h"
#include "client/services/common/WorkerThreads.h"

namespace vexatest {

enum class WorkerFate { Runs, StoppedWithAll, StoppedAlone, NotStarted };

inline uintptr_t __cdecl RefusedBeginThreadEx(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// Starts a worker through start() as fate has it: its thread refused by the
// C runtime, or stopped alone or with every worker before its procedure
// begins. started(id) runs while the worker is still held before its
// procedure. Returns the id start() gave, 0 when refused.
template <class Start, class Started>
unsigned StartToFate(CWindowMultiThreadManager& workers, WorkerFate fate, Start start, Started started)
{
    void* original = nullptr;
    if (fate == WorkerFate::NotStarted)
        original = PatchImport("msvcrt.dll", "_beginthreadex", reinterpret_cast<void*>(&RefusedBeginThreadEx));
    // Holding the gate keeps the new thread from its procedure until the
    // stop below is made.
    WorkerPostGate gate;
    const unsigned id = start();
    if (fate == WorkerFate::NotStarted) PatchImport("msvcrt.dll", "_beginthreadex", original);
    started(id);
    if (fate == WorkerFate::StoppedWithAll) workers.TerminateAll();
    if (fate == WorkerFate::StoppedAlone) workers.RemoveThread(id, true);
    return id;
}

}  // namespace vexatest
