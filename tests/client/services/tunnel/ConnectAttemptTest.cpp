// One connect's attempt as the main window hands it to its workers: the
// close of the connection the service granted is taken once, whoever asks
// for it and in whatever order, and a worker's reference to the attempt is
// let go whatever becomes of the worker (stopped before it runs, or a
// thread that cannot start).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/ConnectAttempt.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "WorkerFate.h"
#include "test_support.h"

namespace {

ConnectInfo Granted(int connectid)
{
    ConnectInfo c;
    c.connectid = connectid;
    return c;
}

// Whether a worker can be started with a parameter of type P.
template <class P, class = void>
struct Starts : std::false_type {
};
template <class P>
struct Starts<P,
              decltype(void(std::declval<CWindowMultiThreadManager&>().StartThread(&ConnectWorker, std::declval<P>())))>
    : std::true_type {
};

// An attempt is handed with what frees it, never as a bare pointer; values
// still go as they are.
static_assert(!Starts<ConnectAttemptRef*>::value, "a bare heap pointer reaches a worker");
static_assert(Starts<std::unique_ptr<ConnectAttemptRef>>::value, "an owned attempt cannot reach a worker");
static_assert(Starts<void*>::value && Starts<std::nullptr_t>::value, "a value cannot reach a worker");

// Who may close an attempt's connection, in the orders a window and its
// workers can meet: the close is taken once, and only once a connection
// was granted.
TEST(ConnectAttempt, TheCloseOfAGrantedConnectionIsTakenOnce)
{
    const struct {
        const char* what;
        bool granted;
        bool givenUpFirst;  // the way out came before the reply
        int closes;         // how many of two takers get it
    } rows[] = {
        {"the reply came, then the way out", true, false, 1},
        {"the way out came, then the reply", true, true, 1},
        {"no connection granted", false, false, 0},
        {"given up, no connection granted", false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ConnectAttempt attempt(1, 0, 3);
        if (row.givenUpFirst) attempt.GiveUp();
        // A reply that comes for a connect given up tells its receiver to
        // close it.
        EXPECT_EQ(!row.givenUpFirst, attempt.Grant(Granted(row.granted ? 7 : 0)));
        attempt.GiveUp();
        EXPECT_EQ(row.granted, attempt.OwesClose());
        int closes = 0;
        for (int taker = 0; taker < 2; ++taker)
            if (const int id = attempt.TakeClose()) {
                EXPECT_EQ(7, id);
                ++closes;
            }
        EXPECT_EQ(row.closes, closes);
        EXPECT_FALSE(attempt.OwesClose());
    }
}

// The window's close, the stopped worker's close and a disconnection's
// close racing for one connection: one of them sends it.
TEST(ConnectAttempt, TakersOnManyThreadsCloseOnce)
{
    for (int round = 0; round < 200; ++round) {
        ConnectAttempt attempt(1, 0, 3);
        std::atomic<int> taken{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> takers;
        for (int t = 0; t < 4; ++t)
            takers.emplace_back([&] {
                while (!go) std::this_thread::yield();
                if (attempt.TakeClose() != 0) ++taken;
            });
        go = true;
        attempt.Grant(Granted(9));
        for (std::thread& t : takers) t.join();
        // A taker that came before the grant found nothing to close.
        const int late = attempt.TakeClose() != 0 ? 1 : 0;
        ASSERT_EQ(1, taken.load() + late) << "round " << round;
    }
}

TEST(ConnectAttempt, AWorkersReferenceIsLetGoWhateverBecomesOfTheWorker)
{
    using vexatest::WorkerFate;
    const struct {
        const char* name;
        WorkerFate fate;
    } rows[] = {{"stopped with every worker before it began", WorkerFate::StoppedWithAll},
                {"stopped alone before it began", WorkerFate::StoppedAlone},
                {"its thread cannot be created", WorkerFate::NotStarted}};
    CWindowMultiThreadManager workers;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ConnectAttemptRef attempt = std::make_shared<ConnectAttempt>(1, 0, 3);
        vexatest::StartToFate(
            workers, row.fate, [&] { return StartConnectWorker(workers, attempt); },
            [&](unsigned id) {
                if (row.fate == WorkerFate::NotStarted) {
                    EXPECT_EQ(0u, id);
                } else {
                    EXPECT_NE(0u, id);
                    EXPECT_EQ(2, attempt.use_count()) << "the worker holds no reference";
                }
            });
        EXPECT_TRUE(vexatest::PumpUntil([&] { return workers.WaitForStoppedThreads(0); }));
        EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
        EXPECT_EQ(1, attempt.use_count()) << "the worker's reference to the attempt was not let go";
    }
}

}  // namespace
