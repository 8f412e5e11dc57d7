// Kernel handles open in this process, found by trying every handle value:
// Wine answers GetProcessHandleCount with 0. Handles are multiples of 4
// handed out lowest first, so the scan ends well past the last one found.
// Header only: the bare reference window links nothing of the tests.
#pragma once

#include <windows.h>

inline unsigned ScanProcessHandles()
{
    unsigned count = 0;
    ULONG_PTR last = 0;
    for (ULONG_PTR value = 4; value < 0x4000 || value < last + 0x4000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            last = value;
        }
    }
    return count;
}
