// What a test does at its first failed check, before it waits for anything
// more. GoogleTest goes on after a failed EXPECT, and an ASSERT returns only
// from the function it is in: a scenario whose helper failed would go on to
// wait, for what can no longer come, on a client blocked on a request the
// test service holds. While an AtFailure lives:
//  - its action runs once, at the test's first failed check, fatal or not,
//    on the test's own thread, right after GoogleTest has printed the check;
//  - a fatal failure on the test's own thread ends the step under way (the
//    test's body, SetUp or TearDown) at once, however deep in a helper the
//    ASSERT was, as an ASSERT in the body itself would: it throws
//    testing::AssertionException, which GoogleTest takes as a failure it
//    has already reported.
// A check that fails on another thread is reported as always and runs no
// action. The action calls no GoogleTest check (it runs inside the report).
#pragma once

#include <functional>

namespace vexatest {

class AtFailure {
public:
    explicit AtFailure(std::function<void()> action);
    ~AtFailure();
    AtFailure(const AtFailure&) = delete;
    AtFailure& operator=(const AtFailure&) = delete;

private:
    friend class FailureListener;
    std::function<void()> action_;
    AtFailure* outer_;
};

// Installs the listener AtFailure needs; test_main.cpp does, for every test
// program. It also gives every test's waits their full time as it starts.
void WatchFailures();

}  // namespace vexatest
