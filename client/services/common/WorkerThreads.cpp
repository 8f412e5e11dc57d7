#include "client/services/common/WorkerThreads.h"

#include <process.h>

#include <vector>

struct WorkerStopToken {
    WorkerStopToken() : stopped(false), event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WorkerStopToken()
    {
        if (event) CloseHandle(event);
    }
    WorkerStopToken(const WorkerStopToken&) = delete;
    WorkerStopToken& operator=(const WorkerStopToken&) = delete;

    volatile LONG stopped;
    HANDLE event;
};

namespace {

// Never destroyed: workers may still pass through the gate while the program's
// static objects are being torn down.
CRITICAL_SECTION* GateLock()
{
    static CRITICAL_SECTION* lock = InitLock(new CRITICAL_SECTION);
    return lock;
}

thread_local WorkerStopToken* t_token = nullptr;

// Worker threads of every manager that have been started and not yet
// returned, stopped ones included.
volatile LONG g_liveWorkers = 0;

void (*volatile g_threadEndHook)() = nullptr;

// Called with the gate held.
void MarkStopped(WorkerStopToken* token)
{
    if (!token) return;
    InterlockedExchange(&token->stopped, 1);
    if (token->event) SetEvent(token->event);
}

}  // namespace

bool WorkerStopRequested()
{
    return t_token && InterlockedCompareExchange(&t_token->stopped, 0, 0) != 0;
}

HANDLE WorkerStopEvent()
{
    return t_token ? t_token->event : nullptr;
}

WorkerPostGate::WorkerPostGate()
{
    EnterLock(GateLock());
}
WorkerPostGate::~WorkerPostGate()
{
    LeaveLock(GateLock());
}

CWindowMultiThreadManager::CWindowMultiThreadManager()
{
    InitLock(&handleLock_);
    InitLock(&procLock_);
    InitLock(&paramLock_);
}

CWindowMultiThreadManager::~CWindowMultiThreadManager()
{
    TerminateAll();
    for (HANDLE handle : stopped_) CloseHandle(handle);
    stopped_.clear();
    procs_.clear();
    params_.clear();
    DeleteLock(&paramLock_);
    DeleteLock(&procLock_);
    DeleteLock(&handleLock_);
}

unsigned CWindowMultiThreadManager::StartThread(WorkerProc proc, void* param, WorkerParamFree freeParam)
{
    auto token = std::make_shared<WorkerStopToken>();
    if (!token->event) return 0;
    auto* start = new WorkerStartRecord{this, token, proc, param, freeParam};
    unsigned id = 0;
    InterlockedIncrement(&g_liveWorkers);
    HANDLE handle = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CWindowMultiThreadManager::ThreadEntry, start, CREATE_SUSPENDED, &id));
    if (!handle) {
        // Nothing is stored: an entry under id 0 would later be "terminated".
        DWORD err = GetLastError();
        delete start;
        InterlockedDecrement(&g_liveWorkers);
        OutputDebugStringW(L"StartThread: _beginthreadex failed\n");
        SetLastError(err ? err : ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    {
        ScopedLock h(&handleLock_);
        handles_[id] = Worker{handle, token};
        ScopedLock p(&procLock_);
        procs_[id] = proc;
        ScopedLock a(&paramLock_);
        params_[id] = param;
    }
    ResumeThread(handle);
    return id;
}

void CWindowMultiThreadManager::RemoveThread(unsigned id, bool terminate)
{
    WorkerPostGate gate;
    ScopedLock h(&handleLock_);
    auto it = handles_.find(id);
    if (it != handles_.end()) {
        if (terminate) {
            MarkStopped(it->second.token.get());
            KeepStopped(it->second.handle);
        } else {
            CloseHandle(it->second.handle);
        }
        handles_.erase(it);
    }
    ScopedLock p(&procLock_);
    procs_.erase(id);
    ScopedLock a(&paramLock_);
    params_.erase(id);
}

void CWindowMultiThreadManager::TerminateAll()
{
    WorkerPostGate gate;
    ScopedLock h(&handleLock_);
    for (auto& entry : handles_) {
        MarkStopped(entry.second.token.get());
        KeepStopped(entry.second.handle);
    }
    handles_.clear();
}

void CWindowMultiThreadManager::KeepStopped(HANDLE handle)
{
    size_t kept = 0;
    for (HANDLE earlier : stopped_) {
        if (WaitForSingleObject(earlier, 0) == WAIT_OBJECT_0)
            CloseHandle(earlier);
        else
            stopped_[kept++] = earlier;
    }
    stopped_.resize(kept);
    stopped_.push_back(handle);
}

bool CWindowMultiThreadManager::WaitForStoppedThreads(DWORD timeoutMs)
{
    std::vector<HANDLE> waiting;
    {
        ScopedLock h(&handleLock_);
        waiting.swap(stopped_);
    }
    const DWORD begin = GetTickCount();
    size_t done = 0;
    while (done < waiting.size()) {
        const DWORD elapsed = GetTickCount() - begin;
        const DWORD left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        if (WaitForSingleObject(waiting[done], left) != WAIT_OBJECT_0) break;
        CloseHandle(waiting[done++]);
    }
    const bool all = done == waiting.size();
    // Those still running stay for a later wait or the destructor.
    ScopedLock h(&handleLock_);
    stopped_.insert(stopped_.end(), waiting.begin() + static_cast<ptrdiff_t>(done), waiting.end());
    return all;
}

WorkerProc CWindowMultiThreadManager::FindThreadProc(unsigned id)
{
    ScopedLock p(&procLock_);
    auto it = procs_.find(id);
    return it == procs_.end() ? nullptr : it->second;
}

void* CWindowMultiThreadManager::FindThreadParam(unsigned id)
{
    ScopedLock a(&paramLock_);
    auto it = params_.find(id);
    return it == params_.end() ? nullptr : it->second;
}

size_t CWindowMultiThreadManager::HandleCountForTest()
{
    ScopedLock h(&handleLock_);
    return handles_.size();
}

unsigned __stdcall CWindowMultiThreadManager::ThreadEntry(void* arg)
{
    std::unique_ptr<WorkerStartRecord> start(static_cast<WorkerStartRecord*>(arg));
    t_token = start->token.get();
    const unsigned id = GetCurrentThreadId();
    // A worker stopped before it ran does nothing but free the parameter its
    // procedure would have taken. The record holds what it runs, so the
    // manager is not read here; the gate orders the check after a stop made
    // under it.
    bool run = false;
    {
        WorkerPostGate gate;
        run = start->proc && gate.MayPost();
    }
    if (run)
        start->proc(start->param);
    else if (start->freeParam)
        start->freeParam(start->param);
    if (void (*hook)() = g_threadEndHook) hook();
    {
        // The finished worker forgets itself, unless it was stopped: then its
        // entries are gone already and the manager may no longer exist.
        WorkerPostGate gate;
        if (gate.MayPost()) start->manager->RemoveThread(id, false);
    }
    t_token = nullptr;
    start.reset();
    InterlockedDecrement(&g_liveWorkers);
    return 0;
}

void SetWorkerThreadEndHook(void (*hook)())
{
    g_threadEndHook = hook;
}

bool WaitForWorkerThreads(DWORD timeoutMs)
{
    const DWORD begin = GetTickCount();
    while (InterlockedCompareExchange(&g_liveWorkers, 0, 0) > 0) {
        if (GetTickCount() - begin >= timeoutMs) return false;
        Sleep(10);
    }
    return true;
}
