// Worker threads and the result hand-back queue, on real message-only windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "client/services/common/MsgDispatch.h"
#include "client/services/common/WorkerThreads.h"
#include "WorkerFate.h"
#include "test_support.h"

namespace {

// A window shaped like the client's windows: it derives from its own result
// queue, owns a worker manager and is reached by workers through a global
// instance pointer.
class CProbeWnd : public CMsgDispatch<CProbeWnd> {
public:
    CProbeWnd();
    ~CProbeWnd() override;

    HWND GetHWND() const { return hwnd_; }
    CWindowMultiThreadManager& Workers() { return workers_; }

    void OnResult(int code, std::wstring* message)
    {
        results.push_back(code);
        delete message;
    }
    // Posts a follow-up to itself once, from inside a drain.
    void OnResultAndRepost(int code, std::wstring* message)
    {
        results.push_back(code);
        delete message;
        PostTask(hwnd_, &CProbeWnd::OnResult, code + 1, nullptr);
    }

    std::vector<int> results;
    std::vector<UINT> wakeups;

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd_ = nullptr;
    CWindowMultiThreadManager workers_;
};

CProbeWnd* ProbeWndInstance = nullptr;
std::atomic<int> g_handlerRunsAfterDestroy{0};
std::atomic<bool> g_destroyed{false};

const wchar_t kClass[] = L"VexaProbeWnd";

CProbeWnd::CProbeWnd()
{
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &CProbeWnd::WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc);
    }();
    (void)atom;
    hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    ProbeWndInstance = this;
}

// The client's order: stop the workers, clear the instance pointer, then the
// manager, the window and last the queue go.
CProbeWnd::~CProbeWnd()
{
    workers_.TerminateAll();
    ClearInstancePointer(ProbeWndInstance);
    DestroyWindow(hwnd_);
}

LRESULT CALLBACK CProbeWnd::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CProbeWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && IsRunTasksMessage(msg)) {
        if (g_destroyed) ++g_handlerRunsAfterDestroy;
        self->wakeups.push_back(msg);
        self->DrainTasks();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// --- workers used by the tests ---

struct Relay {
    HANDLE waitFor;  // start posting when this is signalled
    HANDLE signal;   // then signal this
    int code;
};

void RelayWorker(void* param)
{
    auto* relay = static_cast<Relay*>(param);
    WaitForSingleObject(relay->waitFor, 10000);
    PostToInstance(ProbeWndInstance, &CProbeWnd::OnResult, relay->code, new std::wstring(L"r"));
    SetEvent(relay->signal);
}

std::atomic<int> g_liveWorkers{0};

struct Batch {
    int base;
    int count;
};

void BatchWorker(void* param)
{
    auto* batch = static_cast<Batch*>(param);
    for (int i = 0; i < batch->count; ++i)
        PostToInstance(ProbeWndInstance, &CProbeWnd::OnResult, batch->base + i, nullptr);
    --g_liveWorkers;
}

// Workers that are stopped before their procedure begins never run it, so the
// tests that stop running workers first wait until every one has begun.
std::atomic<int> g_startedWorkers{0};

bool WaitStartedWorkers(int n, DWORD ms)
{
    return vexatest::PumpUntil([n] { return g_startedWorkers.load() == n; }, ms);
}

// Stands for a worker blocked for a long time inside a network call.
HANDLE g_release = nullptr;
void BlockedWorker(void*)
{
    ++g_startedWorkers;
    WaitForSingleObject(g_release, 20000);
    PostToInstance(ProbeWndInstance, &CProbeWnd::OnResult, 7, new std::wstring(L"late"));
    --g_liveWorkers;
}

// Waits on its own stop event, as a watcher does.
void StoppableWorker(void*)
{
    ++g_startedWorkers;
    DWORD r = WaitForSingleObject(WorkerStopEvent(), 20000);
    PostToInstance(ProbeWndInstance, &CProbeWnd::OnResult, r == WAIT_OBJECT_0 ? 1 : 2, nullptr);
    --g_liveWorkers;
}

void NoopWorker(void*)
{
    --g_liveWorkers;
}

bool WaitLiveWorkers(int n, DWORD ms)
{
    return vexatest::PumpUntil([n] { return g_liveWorkers.load() == n; }, ms);
}

// A worker's heap parameter that counts the live ones.
std::atomic<int> g_liveParams{0};
struct CountedParam {
    CountedParam() { ++g_liveParams; }
    ~CountedParam() { --g_liveParams; }
    CountedParam(const CountedParam&) = delete;
    CountedParam& operator=(const CountedParam&) = delete;
};

// Takes its parameter over, as the client's workers do.
void TakesCountedParam(void* param)
{
    std::unique_ptr<CountedParam> taken(static_cast<CountedParam*>(param));
    ++g_startedWorkers;
}

}  // namespace

// Three workers post in a chain; the window sees their results once each, in
// posting order, although twelve wake-up messages arrive.
TEST(ResultQueue, ResultsFromSeveralThreadsArriveInPostingOrder)
{
    CProbeWnd wnd;
    HANDLE ev[4];
    for (auto& e : ev) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Relay relays[3] = {{ev[0], ev[1], 30}, {ev[1], ev[2], 10}, {ev[2], ev[3], 20}};
    // Started in another order than they post.
    wnd.Workers().StartThread(&RelayWorker, static_cast<void*>(&relays[2]));
    wnd.Workers().StartThread(&RelayWorker, static_cast<void*>(&relays[0]));
    wnd.Workers().StartThread(&RelayWorker, static_cast<void*>(&relays[1]));
    SetEvent(ev[0]);
    ASSERT_TRUE(vexatest::WaitForObject(ev[3]));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return wnd.wakeups.size() >= 12; }));
    vexatest::PumpFor(50);
    EXPECT_EQ((std::vector<int>{30, 10, 20}), wnd.results);
    EXPECT_EQ(12u, wnd.wakeups.size());

    // Many concurrent producers: every task arrives exactly once and each
    // producer's own tasks stay in order.
    wnd.results.clear();
    Batch batches[4] = {{1000, 200}, {2000, 200}, {3000, 200}, {4000, 200}};
    g_liveWorkers = 4;
    for (auto& b : batches) wnd.Workers().StartThread(&BatchWorker, static_cast<void*>(&b));
    ASSERT_TRUE(WaitLiveWorkers(0, 10000));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return wnd.results.size() == 800; }));
    int last[5] = {0, 999, 1999, 2999, 3999};
    for (int code : wnd.results) {
        int producer = code / 1000;
        EXPECT_EQ(last[producer] + 1, code);
        last[producer] = code;
    }
    EXPECT_TRUE(vexatest::PumpUntil([&] { return wnd.Workers().HandleCountForTest() == 0; }));
    for (auto& e : ev) CloseHandle(e);
}

TEST(ResultQueue, HandlerThatPostsAgainIsDrainedInTheSameTurn)
{
    CProbeWnd wnd;
    wnd.PushTask(&CProbeWnd::OnResultAndRepost, 1, nullptr);
    wnd.PushTask(&CProbeWnd::OnResult, 5, nullptr);
    wnd.DrainTasks();
    // The follow-up runs after the task that was already queued.
    EXPECT_EQ((std::vector<int>{1, 5, 2}), wnd.results);
    // A drain of an empty queue calls nothing.
    wnd.DrainTasks();
    EXPECT_EQ(3u, wnd.results.size());
}

// Whichever of the four messages is delivered first drains the whole queue.
TEST(ResultQueue, AnyOfTheFourMessagesDrainsTheQueue)
{
    for (UINT msg : {2024u, 2025u, 2026u, 2027u}) {
        SCOPED_TRACE(msg);
        CProbeWnd wnd;
        wnd.PushTask(&CProbeWnd::OnResult, 1, nullptr);
        wnd.PushTask(&CProbeWnd::OnResult, 2, nullptr);
        wnd.PushTask(&CProbeWnd::OnResult, 3, nullptr);
        EXPECT_EQ(0, SendMessageW(wnd.GetHWND(), msg, 0, 0));
        EXPECT_EQ((std::vector<int>{1, 2, 3}), wnd.results);
        EXPECT_EQ(1u, wnd.wakeups.size());
    }
    // Other numbers leave the queue alone.
    CProbeWnd wnd;
    wnd.PushTask(&CProbeWnd::OnResult, 1, nullptr);
    SendMessageW(wnd.GetHWND(), 2023, 0, 0);
    SendMessageW(wnd.GetHWND(), 2028, 0, 0);
    EXPECT_TRUE(wnd.results.empty());
}

// A post to a window handle that no longer exists leaves the task queued.
TEST(ResultQueue, PostToDeadWindowKeepsTheTask)
{
    CProbeWnd wnd;
    HWND dead = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    wnd.PostTask(dead, &CProbeWnd::OnResult, 9, nullptr);
    vexatest::PumpFor(30);
    EXPECT_TRUE(wnd.results.empty());
    wnd.DrainTasks();
    EXPECT_EQ((std::vector<int>{9}), wnd.results);
}

TEST(WorkerManager, FinishedWorkersForgetThemselves)
{
    CProbeWnd wnd;
    g_liveWorkers = 2;
    unsigned a = wnd.Workers().StartThread(&NoopWorker, static_cast<void*>(&wnd));
    unsigned b = wnd.Workers().StartThread(nullptr, nullptr);  // runs nothing
    --g_liveWorkers;
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    ASSERT_TRUE(WaitLiveWorkers(0, 5000));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return wnd.Workers().HandleCountForTest() == 0; }));
    EXPECT_EQ(nullptr, wnd.Workers().FindThreadProc(a));
    EXPECT_EQ(nullptr, wnd.Workers().FindThreadParam(a));
    EXPECT_EQ(nullptr, wnd.Workers().FindThreadProc(b));
    // Removing a finished or unknown id changes nothing; so does TerminateAll
    // with no live worker.
    wnd.Workers().RemoveThread(a, true);
    wnd.Workers().RemoveThread(12345, false);
    wnd.Workers().TerminateAll();
    EXPECT_EQ(0u, wnd.Workers().HandleCountForTest());
}

// A stopped worker wakes through its stop event and its result is never
// delivered; TerminateAll keeps the procedure and parameter entries.
TEST(WorkerManager, StoppedWorkersPostNothing)
{
    CProbeWnd wnd;
    g_liveWorkers = 3;
    g_startedWorkers = 0;
    unsigned one = wnd.Workers().StartThread(&StoppableWorker, nullptr);
    int tag = 0;
    unsigned two = wnd.Workers().StartThread(&StoppableWorker, static_cast<void*>(&tag));
    unsigned three = wnd.Workers().StartThread(&StoppableWorker, static_cast<void*>(&tag));
    ASSERT_TRUE(WaitStartedWorkers(3, 5000));
    wnd.Workers().RemoveThread(one, true);
    EXPECT_EQ(nullptr, wnd.Workers().FindThreadProc(one));
    EXPECT_EQ(2u, wnd.Workers().HandleCountForTest());
    wnd.Workers().TerminateAll();
    EXPECT_EQ(0u, wnd.Workers().HandleCountForTest());
    EXPECT_EQ(&StoppableWorker, wnd.Workers().FindThreadProc(two));
    EXPECT_EQ(&tag, wnd.Workers().FindThreadParam(three));
    ASSERT_TRUE(WaitLiveWorkers(0, 5000));
    vexatest::PumpFor(50);
    EXPECT_TRUE(wnd.results.empty());
    EXPECT_TRUE(wnd.wakeups.empty());
}

// The window goes away while its workers are blocked: it does not wait for
// them, no handler runs afterwards, nothing crashes and every handle is
// given back once the workers have run out.
TEST(WorkerManager, WindowDestroyedWhileWorkersAreBlocked)
{
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        CProbeWnd warmup;  // class registration and first-use allocations
        g_liveWorkers = 1;
        warmup.Workers().StartThread(&NoopWorker, nullptr);
        ASSERT_TRUE(WaitLiveWorkers(0, 5000));
        vexatest::PumpUntil([&] { return warmup.Workers().HandleCountForTest() == 0; }, 5000);
    }
    vexatest::PumpFor(100);
    const DWORD handlesBefore = vexatest::HandleCount();

    auto* wnd = new CProbeWnd;
    g_liveWorkers = 3;
    g_startedWorkers = 0;
    for (int i = 0; i < 3; ++i) ASSERT_NE(0u, wnd->Workers().StartThread(&BlockedWorker, nullptr));
    ASSERT_TRUE(WaitStartedWorkers(3, 5000));
    const DWORD t0 = GetTickCount();
    delete wnd;
    EXPECT_LT(GetTickCount() - t0, vexatest::ScaledBound(1000)) << "destruction waited for blocked workers";
    g_destroyed = true;

    SetEvent(g_release);
    ASSERT_TRUE(WaitLiveWorkers(0, 10000));
    vexatest::PumpFor(200);  // any late wake-up would arrive now
    EXPECT_EQ(0, g_handlerRunsAfterDestroy.load());
    EXPECT_EQ(nullptr, ProbeWndInstance);
    g_destroyed = false;
    // The threads exit right after their procedure; give them a moment.
    EXPECT_TRUE(vexatest::PumpUntil([&] { return vexatest::HandleCount() <= handlesBefore; }))
        << vexatest::HandleCount() << " handles, " << handlesBefore << " before";
    CloseHandle(g_release);
}

// The program's shut-down waits (bounded) for every worker thread, stopped
// ones included, to have returned.
TEST(WorkerManager, WaitingForWorkerThreadsCountsStoppedOnesUntilTheyReturn)
{
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }))
        << "a worker of an earlier test still runs";
    {
        CProbeWnd wnd;
        g_liveWorkers = 2;
        g_startedWorkers = 0;
        ASSERT_NE(0u, wnd.Workers().StartThread(&BlockedWorker, nullptr));
        ASSERT_NE(0u, wnd.Workers().StartThread(&BlockedWorker, nullptr));
        ASSERT_TRUE(WaitStartedWorkers(2, 5000));
        wnd.Workers().TerminateAll();
        const DWORD t0 = GetTickCount();
        EXPECT_FALSE(WaitForWorkerThreads(200));
        EXPECT_GE(GetTickCount() - t0, 190u);
    }
    SetEvent(g_release);
    EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
    EXPECT_EQ(0, g_liveWorkers.load());
    CloseHandle(g_release);
}

// A worker stopped before its procedure began never runs it, and nothing it
// would have done is needed to see its thread end; a stopped worker that is
// still blocked keeps the wait from succeeding until it returns.
TEST(WorkerManager, WaitingForStoppedWorkersSeesThoseThatNeverRan)
{
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CProbeWnd wnd;
    g_startedWorkers = 0;
    {
        // Holding the gate keeps the new thread from reaching its procedure
        // until it has been stopped.
        WorkerPostGate gate;
        ASSERT_NE(0u, wnd.Workers().StartThread(&StoppableWorker, nullptr));
        wnd.Workers().TerminateAll();
    }
    EXPECT_TRUE(vexatest::PumpUntil([&] { return wnd.Workers().WaitForStoppedThreads(0); }));
    EXPECT_EQ(0, g_startedWorkers.load()) << "the procedure never ran";

    g_liveWorkers = 1;
    ASSERT_NE(0u, wnd.Workers().StartThread(&BlockedWorker, nullptr));
    ASSERT_TRUE(WaitStartedWorkers(1, 5000));
    wnd.Workers().TerminateAll();
    EXPECT_FALSE(wnd.Workers().WaitForStoppedThreads(100));
    SetEvent(g_release);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return wnd.Workers().WaitForStoppedThreads(0); }));
    EXPECT_EQ(0, g_liveWorkers.load());
    // Nothing is left to wait for.
    EXPECT_TRUE(wnd.Workers().WaitForStoppedThreads(0));
    vexatest::PumpFor(50);
    EXPECT_TRUE(wnd.results.empty());
    CloseHandle(g_release);
}

// A heap parameter is freed once, whatever becomes of its worker: the
// procedure takes it when it runs; when the worker is stopped before the
// procedure begins, or its thread cannot be created, the manager frees it.
TEST(WorkerManager, AHeapParameterIsFreedWhetherItsWorkerRunsOrNot)
{
    using vexatest::WorkerFate;
    const struct {
        const char* name;
        WorkerFate fate;
    } rows[] = {{"the worker runs", WorkerFate::Runs},
                {"stopped with every worker before it began", WorkerFate::StoppedWithAll},
                {"stopped alone before it began", WorkerFate::StoppedAlone},
                {"its thread cannot be created", WorkerFate::NotStarted}};
    CProbeWnd wnd;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_startedWorkers = 0;
        const int before = g_liveParams.load();
        vexatest::StartToFate(
            wnd.Workers(), row.fate,
            [&] {
                return wnd.Workers().StartThread(&TakesCountedParam, std::unique_ptr<CountedParam>(new CountedParam));
            },
            [&](unsigned id) { EXPECT_EQ(row.fate == WorkerFate::NotStarted, id == 0u) << "id " << id; });
        EXPECT_TRUE(vexatest::PumpUntil([&] { return wnd.Workers().WaitForStoppedThreads(0); }));
        EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
        EXPECT_EQ(row.fate == WorkerFate::Runs ? 1 : 0, g_startedWorkers.load());
        EXPECT_EQ(before, g_liveParams.load()) << "the parameter was not freed";
    }
}
