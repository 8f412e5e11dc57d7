// The time source of the connected clock.
#pragma once

#include <windows.h>

// Milliseconds of a steady clock (GetTickCount64). The clock shows the
// difference to its start, so a late or skipped timer tick never makes it
// drift. This file holds nothing else: a test build links its own
// definition in its place to feed the clock.
ULONGLONG ConnectClockTicks();
