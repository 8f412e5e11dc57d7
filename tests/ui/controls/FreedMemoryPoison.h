// While a TFreedMemoryPoison is alive, every block given back through the
// test program's operator delete, or freed by the framework's containers
// (a CUIPtrArray's slots, a CUIString's long text), is made unreadable and
// never reused: code that still reads a freed object, its count as much as
// its virtual functions, then takes the test process down instead of
// reading whatever the heap put there. The program's operator new and
// delete and the containers' storage functions are replaced for this
// (FreedMemoryPoison.cpp); outside the scope a freed block is reused.
#pragma once

namespace poisontest {

struct TFreedMemoryPoison {
    TFreedMemoryPoison();
    ~TFreedMemoryPoison();
    TFreedMemoryPoison(const TFreedMemoryPoison&) = delete;
    TFreedMemoryPoison& operator=(const TFreedMemoryPoison&) = delete;
    // Blocks poisoned so far in this scope.
    static int Poisoned();
    // Whether a read at the address would succeed.
    static bool Readable(const void* address);
};

}  // namespace poisontest
