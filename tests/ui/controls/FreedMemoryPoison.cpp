// The test program's operator new and delete, with the poisoning switch.
#include "FreedMemoryPoison.h"

#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

// One UI thread: a plain flag and counter do.
bool g_poisoning = false;
int g_poisoned = 0;

void* Allocate(size_t size)
{
    void* block = malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void Release(void* block)
{
    if (!block) return;
    if (!g_poisoning) {
        free(block);
        return;
    }
    // Kept, not freed: nothing else may be placed there while the scope lasts.
    memset(block, 0xDD, _msize(block));
    ++g_poisoned;
}

}  // namespace

namespace poisontest {

TFreedMemoryPoison::TFreedMemoryPoison()
{
    g_poisoning = true;
    g_poisoned = 0;
}

TFreedMemoryPoison::~TFreedMemoryPoison()
{
    g_poisoning = false;
}

int TFreedMemoryPoison::Poisoned()
{
    return g_poisoned;
}

}  // namespace poisontest

void* operator new(size_t size)
{
    return Allocate(size);
}

void* operator new[](size_t size)
{
    return Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size ? size : 1);
}

void operator delete(void* block) noexcept
{
    Release(block);
}

void operator delete[](void* block) noexcept
{
    Release(block);
}

void operator delete(void* block, size_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, size_t) noexcept
{
    Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
