/*
 * Create builds the security attributes on its stack, makes or opens the semaphore with them and
 * records the error code, which AlreadyExists later compares. Close drops the handle but keeps
 * that code, so the answer survives it.
 */
#include "client/services/common/SingleInstanceGuard.h"

SECURITY_ATTRIBUTES* BuildOpenSecurityAttributes(SECURITY_ATTRIBUTES* attributes, SECURITY_DESCRIPTOR* descriptor)
{
    if (!InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) return nullptr;
    if (!SetSecurityDescriptorDacl(descriptor, TRUE, nullptr, FALSE)) return nullptr;
    attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes->lpSecurityDescriptor = descriptor;
    attributes->bInheritHandle = TRUE;
    return attributes;
}

void SingleInstanceGuard::Create(const char* name)
{
    SECURITY_ATTRIBUTES attributes = {};
    SECURITY_DESCRIPTOR descriptor = {};
    SECURITY_ATTRIBUTES* open = BuildOpenSecurityAttributes(&attributes, &descriptor);
    semaphore = CreateSemaphoreA(open, 1, 1, name);
    // Must directly follow the creation, since another API call could overwrite the code.
    lastError = GetLastError();
}

bool SingleInstanceGuard::AlreadyExists() const
{
    return lastError == ERROR_ALREADY_EXISTS;
}

void SingleInstanceGuard::Close()
{
    if (semaphore) CloseHandle(semaphore);
    semaphore = nullptr;
}
