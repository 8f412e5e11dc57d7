#include "client/services/tunnel/ProxyOwner.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace {

// Per session: the proxy setting is the user's.
const wchar_t kOwnerLockName[] = L"Local\\Vexa VPN proxy owner lock";
const wchar_t kOwnerRecordName[] = L"Local\\Vexa VPN proxy owner";
// The lock is held for a look at the record only; one held longer belongs
// to a process that hangs, and the caller goes on without it rather than
// never.
const DWORD kOwnerLockWaitMs = 5000;
// How long a new owner waits for the writes its predecessor began while it
// still owned the setting (a registry write takes milliseconds).
const DWORD kPredecessorWritesWaitMs = 5000;

// Shared by every client of the session.
struct OwnerRecord {
    volatile LONG owner;    // the owner's process id; 0: none yet
    volatile LONG writing;  // writes under way that their writer began as the owner
};

std::atomic<bool> g_claimed(false);
std::once_flag g_openOnce;
HANDLE g_lock = nullptr;
OwnerRecord* g_record = nullptr;

// Opened once and kept for the whole process, so the record outlives every
// client but the last.
void OpenOwnerObjects()
{
    g_lock = CreateMutexW(nullptr, FALSE, kOwnerLockName);
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(OwnerRecord), kOwnerRecordName);
    if (!mapping) return;
    g_record = static_cast<OwnerRecord*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(OwnerRecord)));
}

// The record's lock, for a look at it; false when it cannot be had.
class RecordLock {
public:
    RecordLock()
    {
        if (!g_lock) return;
        const DWORD result = WaitForSingleObject(g_lock, kOwnerLockWaitMs);
        // A process that ended while it held the lock left whole words.
        held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }
    ~RecordLock()
    {
        if (held_) ReleaseMutex(g_lock);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    bool held_ = false;
};

LONG ThisProcess()
{
    return static_cast<LONG>(GetCurrentProcessId());
}

}  // namespace

void ClaimSystemProxy()
{
    std::call_once(g_openOnce, &OpenOwnerObjects);
    g_claimed = true;
    if (!g_record) return;
    {
        const RecordLock lock;
        InterlockedExchange(&g_record->owner, ThisProcess());
    }
    // No write of the earlier owner begins from now on; the ones it began
    // are let finish, so none lands after this client's own.
    const ULONGLONG end = GetTickCount64() + kPredecessorWritesWaitMs;
    while (InterlockedCompareExchange(&g_record->writing, 0, 0) > 0 && GetTickCount64() < end) Sleep(10);
    // What is still counted belongs to a writer that ended in its write.
    const RecordLock lock;
    InterlockedExchange(&g_record->writing, 0);
}

ProxyWriteTurn::ProxyWriteTurn()
{
    if (!g_claimed || !g_record) return;
    const RecordLock lock;
    mayWrite_ = InterlockedCompareExchange(&g_record->owner, 0, 0) == ThisProcess();
    if (mayWrite_) {
        InterlockedIncrement(&g_record->writing);
        counted_ = true;
    }
}

ProxyWriteTurn::~ProxyWriteTurn()
{
    if (counted_) InterlockedDecrement(&g_record->writing);
}
