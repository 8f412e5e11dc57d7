// The heap storage of the framework's own containers: CUIPtrArray's slots
// and CUIString's long text. Kept in one place, apart from every other
// function, so that a program may link its own (the test programs poison
// what is given back, to catch a read of a freed container).
#pragma once

#include <stddef.h>

namespace VexaUI {

// malloc: null when the block cannot be had.
void* AllocStorage(size_t bytes);
// realloc: null when the block cannot grow, which then stays as it was.
void* ReallocStorage(void* block, size_t bytes);
// free: null is ignored.
void FreeStorage(void* block);

}  // namespace VexaUI
