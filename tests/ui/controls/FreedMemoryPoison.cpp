// The test program's operator new and delete and the storage of the
// framework's containers (ui/core/UIStorage.h), with the poisoning switch.
//
// Every block of a 64-bit program gets pages of its own in one stretch of
// reserved address space, so that a block given back while the poisoning
// lasts can be taken away whole: its pages are decommitted and never handed
// out again, and any later read of it, a count or a flag as much as a
// virtual call, faults. Outside the poisoning a run of pages given back is
// kept committed for the next block of the same number of pages. A block
// the stretch cannot serve (a 32-bit program, or the stretch used up) comes
// from the C runtime's heap and is overwritten with 0xDD instead.
#include "FreedMemoryPoison.h"

#include <windows.h>

#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "ui/core/UIStorage.h"

namespace {

const size_t kPage = 4096;
#ifdef _WIN64
// 16 GB of addresses: room for four million one-page blocks.
const size_t kStretchBytes = size_t(1) << 34;
#else
const size_t kStretchBytes = 0;
#endif
// Before the block: its size and its pages; keeps blocks 16-byte aligned.
struct TBlockHeader {
    size_t size;
    size_t pages;
};
const size_t kHeader = 16;
static_assert(sizeof(TBlockHeader) <= kHeader, "header too large");
// Runs of up to this many pages are kept for reuse outside the poisoning.
const size_t kKeptRunPages = 8;

struct TKeptRun {
    TKeptRun* next;
};

// Worker threads of a test allocate too.
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_poisoning = false;
int g_poisoned = 0;
bool g_stretchTried = false;
char* g_stretch = nullptr;
size_t g_stretchUsed = 0;
TKeptRun* g_keptRuns[kKeptRunPages + 1] = {};

class CLocked {
public:
    CLocked() { ::AcquireSRWLockExclusive(&g_lock); }
    ~CLocked() { ::ReleaseSRWLockExclusive(&g_lock); }
    CLocked(const CLocked&) = delete;
    CLocked& operator=(const CLocked&) = delete;
};

bool InStretch(const void* block)
{
    const char* at = static_cast<const char*>(block);
    return g_stretch && at >= g_stretch && at < g_stretch + kStretchBytes;
}

TBlockHeader* HeaderOf(void* block)
{
    return reinterpret_cast<TBlockHeader*>(static_cast<char*>(block) - kHeader);
}

// Under the lock; null when the stretch cannot serve the size.
void* TakePages(size_t size)
{
    if (!g_stretchTried) {
        g_stretchTried = true;
        if (kStretchBytes)
            g_stretch = static_cast<char*>(::VirtualAlloc(nullptr, kStretchBytes, MEM_RESERVE, PAGE_NOACCESS));
    }
    if (!g_stretch || size > kStretchBytes / 2) return nullptr;
    const size_t pages = (size + kHeader + kPage - 1) / kPage;
    char* run = nullptr;
    if (pages <= kKeptRunPages && g_keptRuns[pages]) {
        run = reinterpret_cast<char*>(g_keptRuns[pages]);
        g_keptRuns[pages] = g_keptRuns[pages]->next;
    } else {
        if (pages * kPage > kStretchBytes - g_stretchUsed) return nullptr;
        run = g_stretch + g_stretchUsed;
        if (!::VirtualAlloc(run, pages * kPage, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
        g_stretchUsed += pages * kPage;
    }
    auto* header = reinterpret_cast<TBlockHeader*>(run);
    header->size = size;
    header->pages = pages;
    return run + kHeader;
}

// Null when no memory is left.
void* AllocateBlock(size_t size)
{
    {
        CLocked lock;
        if (void* block = TakePages(size)) return block;
    }
    return malloc(size ? size : 1);
}

size_t BlockSize(void* block)
{
    if (InStretch(block)) return HeaderOf(block)->size;
    return _msize(block);
}

void Release(void* block)
{
    if (!block) return;
    CLocked lock;
    if (InStretch(block)) {
        TBlockHeader* header = HeaderOf(block);
        const size_t pages = header->pages;
        char* run = reinterpret_cast<char*>(header);
        if (!g_poisoning && pages <= kKeptRunPages) {
            auto* kept = reinterpret_cast<TKeptRun*>(run);
            kept->next = g_keptRuns[pages];
            g_keptRuns[pages] = kept;
            return;
        }
        // Addresses are never handed out twice after this. The system may
        // refuse to split its mappings further (a process has a bounded
        // number of them): the block is then filled instead.
        if (!::VirtualFree(run, pages * kPage, MEM_DECOMMIT) && g_poisoning) memset(block, 0xDD, header->size);
        if (g_poisoning) ++g_poisoned;
        return;
    }
    if (!g_poisoning) {
        free(block);
        return;
    }
    // Kept, not freed: nothing else may be placed there while the scope lasts.
    memset(block, 0xDD, _msize(block));
    ++g_poisoned;
}

void* AllocateOrThrow(size_t size)
{
    void* block = AllocateBlock(size);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace poisontest {

TFreedMemoryPoison::TFreedMemoryPoison()
{
    CLocked lock;
    g_poisoning = true;
    g_poisoned = 0;
}

TFreedMemoryPoison::~TFreedMemoryPoison()
{
    CLocked lock;
    g_poisoning = false;
}

int TFreedMemoryPoison::Poisoned()
{
    CLocked lock;
    return g_poisoned;
}

bool TFreedMemoryPoison::Readable(const void* address)
{
    MEMORY_BASIC_INFORMATION info = {};
    if (::VirtualQuery(address, &info, sizeof(info)) != sizeof(info)) return false;
    if (info.State != MEM_COMMIT) return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (info.Protect & readable) != 0 && (info.Protect & PAGE_GUARD) == 0;
}

}  // namespace poisontest

namespace VexaUI {

void* AllocStorage(size_t bytes)
{
    return AllocateBlock(bytes);
}

void* ReallocStorage(void* block, size_t bytes)
{
    if (!block) return AllocateBlock(bytes);
    if (bytes == 0) {
        Release(block);
        return nullptr;
    }
    // Always a new block, so that a pointer kept into the old storage meets
    // a poisoned block rather than one that happened to grow in place.
    void* moved = AllocateBlock(bytes);
    if (!moved) return nullptr;
    const size_t old = BlockSize(block);
    memcpy(moved, block, old < bytes ? old : bytes);
    Release(block);
    return moved;
}

void FreeStorage(void* block)
{
    Release(block);
}

}  // namespace VexaUI

void* operator new(size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateBlock(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateBlock(size);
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
