/*
 * Listens to GoogleTest's events and runs the action of the innermost live AtFailure when a check
 * fails. The guards form a stack linked through outer_, with g_current as its top.
 */
#include "AtFailure.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "TestDeadline.h"

namespace vexatest {

namespace {

// The innermost AtFailure, the test's thread and whether the action ran;
// used on the test's thread only.
AtFailure* g_current = nullptr;
DWORD g_testThread = 0;
bool g_acted = false;

}  // namespace

class FailureListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        g_testThread = GetCurrentThreadId();
        g_acted = false;
        ResetWaits();
    }

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || GetCurrentThreadId() != g_testThread || !g_current) return;
        if (!g_acted) {
            // Set before the action runs, and shared by nested guards, so a test gets one action
            // at most.
            g_acted = true;
            g_current->action_();
        }
        if (result.fatally_failed()) throw ::testing::AssertionException(result);
    }
};

AtFailure::AtFailure(std::function<void()> action) : action_(std::move(action)), outer_(g_current)
{
    g_current = this;
}

AtFailure::~AtFailure()
{
    // Correct only while guards end in reverse order of creation, as locals do.
    g_current = outer_;
}

void WatchFailures()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
}

}  // namespace vexatest
