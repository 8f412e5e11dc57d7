// While a TFreedMemoryPoison is alive, every block given back through the
// C++ operator delete of the test program is overwritten with 0xDD and never
// reused: code that still reads a freed object then meets 0xDD bytes (a
// virtual call jumps to 0xDDDD... and the test process dies) instead of
// whatever the heap put there. The program's operator new and delete are
// replaced for this (FreedMemoryPoison.cpp); outside the scope they are the
// C runtime's malloc and free.
#pragma once

namespace poisontest {

struct TFreedMemoryPoison {
    TFreedMemoryPoison();
    ~TFreedMemoryPoison();
    TFreedMemoryPoison(const TFreedMemoryPoison&) = delete;
    TFreedMemoryPoison& operator=(const TFreedMemoryPoison&) = delete;
    // Blocks poisoned so far in this scope.
    static int Poisoned();
};

}  // namespace poisontest
