#include "MemoryReuse.h"

#include <cstdlib>   // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to this size come from the reusable heap instead of a mapping of their own
    // (larger ones, such as a progressive JPEG's coefficients, still go straight back).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The heap is not trimmed below this much free memory at its top.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
