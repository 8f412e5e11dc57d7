// One running client per machine: a named semaphore that every session and
// every user can open.
#pragma once

#include <windows.h>

// Fills attributes whose security descriptor has a present, null DACL
// (everyone has access) and whose handles are inherited. Returns attributes,
// or null when the descriptor cannot be initialised or its DACL not set.
SECURITY_ATTRIBUTES* BuildOpenSecurityAttributes(SECURITY_ATTRIBUTES* attributes, SECURITY_DESCRIPTOR* descriptor);

struct SingleInstanceGuard {
    DWORD lastError = 0;         // GetLastError right after creating the semaphore
    HANDLE semaphore = nullptr;  // null while none is held

    // Creates (or opens) the named semaphore, count 1 of 1, and keeps it.
    void Create(const char* name);
    // True when another process had created the semaphore first.
    bool AlreadyExists() const;
    void Close();
};
