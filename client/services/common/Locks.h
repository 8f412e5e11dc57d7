// Critical-section helpers shared by the worker manager, the result queues,
// the log and the service records.
#pragma once

#include <windows.h>

CRITICAL_SECTION* InitLock(CRITICAL_SECTION* lock);
void DeleteLock(CRITICAL_SECTION* lock);
void EnterLock(CRITICAL_SECTION* lock);
void LeaveLock(CRITICAL_SECTION* lock);

// Enters the section for the guard's lifetime, so it is left on every path.
// A null pointer makes the guard do nothing.
class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION* lock) : lock_(lock)
    {
        if (lock_) EnterLock(lock_);
    }
    ~ScopedLock()
    {
        if (lock_) LeaveLock(lock_);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};
