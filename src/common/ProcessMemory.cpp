#include "ProcessMemory.h"

#include "UsableCpus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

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

std::size_t addressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    // The first field of statm: the address space in pages.
    unsigned long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "re");
    const bool read = f && std::fscanf(f, "%lu", &pages) == 1;
    if (f)
        std::fclose(f);
    if (!read)
        return SIZE_MAX;
    const std::size_t used = std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? std::size_t(limit.rlim_cur - used) : 0;
}

void releaseFreeMemory()
{
    ::malloc_trim(0);
}

namespace {
// Exported and called through the symbol table, so the copies of this file linked
// into several shared libraries share the first one's count.
int& caughtDepth()
{
    static thread_local int depth = 0;
    return depth;
}
}  // namespace

CatchAllocationFailure::CatchAllocationFailure()
{
    ++caughtDepth();
}

CatchAllocationFailure::~CatchAllocationFailure()
{
    --caughtDepth();
}

bool allocationFailureCaught()
{
    return caughtDepth() > 0;
}

}  // namespace tavrin
