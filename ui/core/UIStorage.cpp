// The C runtime's heap behind the containers' storage; nothing else belongs
// in this file, so that a program that brings its own three functions never
// links this one.
#include "ui/core/UIStorage.h"

#include <stdlib.h>

namespace VexaUI {

void* AllocStorage(size_t bytes)
{
    return malloc(bytes);
}

void* ReallocStorage(void* block, size_t bytes)
{
    return realloc(block, bytes);
}

void FreeStorage(void* block)
{
    free(block);
}

}  // namespace VexaUI
