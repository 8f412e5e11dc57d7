/*
 * Returns milliseconds since system start, unaffected by changes to the wall clock.
 */
#include "client/windows/ConnectClock.h"

ULONGLONG ConnectClockTicks()
{
    return GetTickCount64();
}
