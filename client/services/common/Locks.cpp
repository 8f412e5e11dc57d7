/*
 * Thin wrappers over a Windows critical section: InitLock must come before any other use,
 * DeleteLock after the last.
 */
#include "client/services/common/Locks.h"

CRITICAL_SECTION* InitLock(CRITICAL_SECTION* lock)
{
    InitializeCriticalSection(lock);
    return lock;
}

void DeleteLock(CRITICAL_SECTION* lock)
{
    DeleteCriticalSection(lock);
}
void EnterLock(CRITICAL_SECTION* lock)
{
    EnterCriticalSection(lock);
}
void LeaveLock(CRITICAL_SECTION* lock)
{
    LeaveCriticalSection(lock);
}
