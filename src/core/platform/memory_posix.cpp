#include "core/platform/memory.h"

#include <malloc.h>

void ReturnFreedMemory()
{
    // Every arena, the worker threads' too.
    ::malloc_trim(0);
}
