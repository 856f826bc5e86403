/*
 * On glibc, calls malloc_trim(0); on any other C library it does nothing.
 */
#include "platform/table/FreedMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace stumpex {

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace stumpex
