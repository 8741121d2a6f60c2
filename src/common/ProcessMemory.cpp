#include "ProcessMemory.h"

#include "UsableCpus.h"

#include <algorithm>
#include <malloc.h>
#include <pthread.h>

namespace tavrin {

int mallocArenasFor(int usableCpus)
{
    return std::min(8, std::max(2, usableCpus));
}

void boundProcessMemory()
{
    ::mallopt(M_ARENA_MAX, mallocArenasFor(usableCpuCount()));
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) != 0)
        return;
    std::size_t size = 0;
    // Only made smaller: a stack limit below it was chosen by whoever started us.
    if (::pthread_attr_getstacksize(&attr, &size) == 0 && size > kThreadStackBytes &&
        ::pthread_attr_setstacksize(&attr, kThreadStackBytes) == 0)
        ::pthread_setattr_default_np(&attr);
    ::pthread_attr_destroy(&attr);
}

void giveBackFreeMemory()
{
    ::malloc_trim(0);
}

}  // namespace tavrin
