// Worker threads of a window. Every blocking operation of the client runs as a
// WorkerProc on a short-lived thread started through the window's
// CWindowMultiThreadManager; the worker hands its result back through the
// window's result queue (MsgDispatch.h) and the thread then forgets itself.
//
// Stopping a worker is cooperative. TerminateThread could end a worker while it
// holds the result queue's lock, the log's lock or the C runtime's heap lock,
// so RemoveThread(id, true) and TerminateAll only mark the worker stopped,
// signal its stop event and let go of its handle. From that moment the worker
// posts nothing and never touches its manager again; a window's destruction
// never waits for a worker that is blocked (for example inside libcurl).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "client/services/common/Locks.h"

// A worker procedure: a plain function taking the parameter it was started with.
typedef void (*WorkerProc)(void* param);

// Frees a worker's parameter that its procedure never took (see StartThread).
typedef void (*WorkerParamFree)(void* param);

// Shared between a worker thread and its manager; outlives whichever goes first.
struct WorkerStopToken;

class CWindowMultiThreadManager;

// What a worker thread is started with: the argument of its start routine
// (CWindowMultiThreadManager::ThreadEntry), owned by the thread once it runs.
// It carries the procedure and its parameter itself, so the thread reads
// nothing of its manager before the procedure begins.
struct WorkerStartRecord {
    CWindowMultiThreadManager* manager;
    std::shared_ptr<WorkerStopToken> token;
    WorkerProc proc;
    void* param;
    WorkerParamFree freeParam;  // null: nothing to free
};

class CWindowMultiThreadManager {
public:
    CWindowMultiThreadManager();
    // Marks any worker still recorded as stopped (the owning window normally did
    // that already through TerminateAll), then frees the maps and locks.
    virtual ~CWindowMultiThreadManager();

    CWindowMultiThreadManager(const CWindowMultiThreadManager&) = delete;
    CWindowMultiThreadManager& operator=(const CWindowMultiThreadManager&) = delete;

    // Starts proc(param) on a new thread and returns its id. Called on the UI
    // thread. Returns 0 and records nothing when the thread cannot be created
    // (GetLastError then tells why); param is then still the caller's. Once
    // started, a worker that is stopped before its procedure begins never
    // runs it: freeParam(param) then runs on its thread instead, so what the
    // procedure would have freed is freed all the same.
    unsigned StartThread(WorkerProc proc, void* param, WorkerParamFree freeParam = nullptr);

    // The same for a heap parameter that proc takes over (and deletes) when
    // it runs: it is deleted here when the thread cannot be created, and on
    // the worker's thread when the worker is stopped before proc begins.
    template <class T>
    unsigned StartThread(WorkerProc proc, std::unique_ptr<T> param)
    {
        const unsigned id = StartThread(proc, param.get(), [](void* p) { delete static_cast<T*>(p); });
        if (id != 0) param.release();
        return id;
    }

    // A typed pointer is an object the worker would own, handed without what
    // frees it when the worker never runs: hand it as a std::unique_ptr (or
    // with its free function). Values (a sign-in, a line id, null) go as void*.
    template <class T>
    unsigned StartThread(WorkerProc proc, T* param) = delete;

    // Forgets the thread; with terminate set the worker is stopped first (see the
    // file comment). Unknown ids change nothing. Never pass your own id with
    // terminate set.
    void RemoveThread(unsigned id, bool terminate);

    // Stops and forgets every worker: the handle map is emptied, the procedure and
    // parameter maps keep their entries until the destructor.
    void TerminateAll();

    // Waits until every worker this manager stopped has returned from its
    // thread, at most timeoutMs; true when none still runs. A worker stopped
    // before its procedure began counts as soon as its thread has ended, so
    // nothing the procedure would have done is needed to end the wait. Called
    // on the UI thread, not under the post gate.
    bool WaitForStoppedThreads(DWORD timeoutMs);

    WorkerProc FindThreadProc(unsigned id);
    void* FindThreadParam(unsigned id);

    // Start routine of every worker thread; arg is a heap WorkerStartRecord.
    static unsigned __stdcall ThreadEntry(void* arg);

    // Number of live handles held (for tests and diagnostics).
    size_t HandleCountForTest();

private:
    struct Worker {
        HANDLE handle;
        std::shared_ptr<WorkerStopToken> token;
    };

    // Keeps the handle of a stopped worker for WaitForStoppedThreads, letting
    // go of those whose threads have ended. Called under handleLock_.
    void KeepStopped(HANDLE handle);

    // Locks are always taken in the order handle, procedure, parameter. The
    // procedure and parameter maps answer FindThreadProc and FindThreadParam;
    // the threads themselves run from their start records.
    CRITICAL_SECTION handleLock_;
    std::map<unsigned, Worker> handles_;
    std::vector<HANDLE> stopped_;  // under handleLock_
    CRITICAL_SECTION procLock_;
    std::map<unsigned, WorkerProc> procs_;
    CRITICAL_SECTION paramLock_;
    std::map<unsigned, void*> params_;
};

// For code running on a worker thread: true once the worker's manager asked it
// to stop. Always false on threads that are not workers (the UI thread).
bool WorkerStopRequested();

// Waits until every worker thread of the process has returned (stopped ones
// included), at most timeoutMs. False when some still run: the shut-down
// then leaves what they may be using (libcurl) to the end of the process.
bool WaitForWorkerThreads(DWORD timeoutMs);

// Runs hook on every worker thread after its procedure has returned (null:
// nothing). A library linked statically never hears of a thread's end, so
// per-thread state it keeps (OpenSSL's) is released here or leaks with
// every worker. Set once at start-up, before any worker runs.
void SetWorkerThreadEndHook(void (*hook)());

// Manual-reset event signalled when the calling worker is asked to stop, for
// workers that wait on something (include it in the wait). Null on threads that
// are not workers. Owned by the worker machinery; never close it.
HANDLE WorkerStopEvent();

// The gate through which every hand-back from a worker goes. Holding it, a
// worker that has not been stopped may touch its window: the window's
// destructor stops its workers under the same gate before anything of the
// window is destroyed.
class WorkerPostGate {
public:
    WorkerPostGate();
    ~WorkerPostGate();
    WorkerPostGate(const WorkerPostGate&) = delete;
    WorkerPostGate& operator=(const WorkerPostGate&) = delete;

    // False when the calling worker has been stopped; it must then touch nothing
    // of its window.
    bool MayPost() const { return !WorkerStopRequested(); }
};
