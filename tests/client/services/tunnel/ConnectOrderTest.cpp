// The connect's order as the main window hands it to its worker
// (StartConnectWorker): the worker takes it when it runs, and a connect
// stopped before its worker begins, or whose thread cannot start, frees it
// all the same. This program's own operator new and delete tell which block
// is the order and whether it was freed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "ImportPatch.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "test_support.h"

namespace {

// While set, the next block of an order's size that this thread allocates
// is taken for the order.
std::atomic<DWORD> g_watchingThread{0};
std::atomic<void*> g_order{nullptr};
std::atomic<bool> g_orderLive{false};
std::atomic<int> g_orderFrees{0};

typedef uintptr_t(__cdecl* BeginThreadExProc)(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*);

uintptr_t __cdecl RefusedBeginThreadEx(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

}  // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    DWORD self = GetCurrentThreadId();
    if (size == sizeof(ConnectOrder) && g_watchingThread.compare_exchange_strong(self, 0)) {
        g_order = block;
        g_orderLive = true;
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block && block == g_order.load() && g_orderLive.exchange(false)) ++g_orderFrees;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

namespace {

// Whether a worker can be started with a parameter of type P.
template <class P, class = void>
struct Starts : std::false_type {
};
template <class P>
struct Starts<P,
              decltype(void(std::declval<CWindowMultiThreadManager&>().StartThread(&ConnectWorker, std::declval<P>())))>
    : std::true_type {
};

// An order is handed with what frees it, never as a bare pointer; values
// still go as they are.
static_assert(!Starts<ConnectOrder*>::value, "a bare heap pointer reaches a worker");
static_assert(Starts<std::unique_ptr<ConnectOrder>>::value, "an owned order cannot reach a worker");
static_assert(Starts<void*>::value && Starts<std::nullptr_t>::value, "a value cannot reach a worker");

TEST(ConnectOrder, IsFreedWhenTheConnectIsStoppedBeforeItsWorkerRuns)
{
    enum Fate { StoppedWithAll, StoppedAlone, NotStarted };
    const struct {
        const char* name;
        Fate fate;
    } rows[] = {{"stopped with every worker before it began", StoppedWithAll},
                {"stopped alone before it began", StoppedAlone},
                {"its thread cannot be created", NotStarted}};
    CWindowMultiThreadManager workers;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_orderFrees = 0;
        g_orderLive = false;
        g_order = nullptr;
        void* original = nullptr;
        if (row.fate == NotStarted)
            original =
                vexatest::PatchImport("msvcrt.dll", "_beginthreadex", reinterpret_cast<void*>(&RefusedBeginThreadEx));
        {
            // Holding the gate keeps the new thread from its procedure until
            // the stop below is made.
            WorkerPostGate gate;
            g_watchingThread = GetCurrentThreadId();
            const unsigned id = StartConnectWorker(workers, ConnectOrder{1, 3});
            g_watchingThread = 0;
            void* order = g_order.load();
            ASSERT_NE(nullptr, order) << "no order was made";
            if (row.fate == NotStarted) {
                vexatest::PatchImport("msvcrt.dll", "_beginthreadex", original);
                ASSERT_NE(nullptr, original);
                EXPECT_EQ(0u, id);
            } else {
                ASSERT_NE(0u, id);
                // The block watched is the worker's parameter.
                ASSERT_EQ(order, workers.FindThreadParam(id));
            }
            if (row.fate == StoppedWithAll) workers.TerminateAll();
            if (row.fate == StoppedAlone) workers.RemoveThread(id, true);
        }
        EXPECT_TRUE(vexatest::PumpUntil([&] { return workers.WaitForStoppedThreads(0); }));
        EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
        EXPECT_EQ(1, g_orderFrees.load()) << "the connect's order was not freed once";
    }
}

}  // namespace
