// Entry point of every test program. Error dialogs are switched off so that a
// failing test under Wine never waits on a message box.
#include <windows.h>

#include <gtest/gtest.h>

#include "AtFailure.h"

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    vexatest::WatchFailures();
    return RUN_ALL_TESTS();
}
