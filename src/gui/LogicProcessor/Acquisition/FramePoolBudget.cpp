#include "LogicProcessor/Acquisition/FramePoolBudget.h"

#include "MemoryPool.h"

#include <algorithm>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace framepool {
namespace {
std::mutex g_lock;
int g_open = 0;
}  // namespace

uint64_t capacityFor(int streams)
{
    return streams <= 0 ? 0 : std::min(kMaxBytes, kBytesPerReader * uint64_t(streams));
}

namespace {
// Changes the count of open streams by `delta` and sizes the pool for it.
void adjust(int delta)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const int before = g_open;
    g_open = std::max(0, g_open + delta);
    CMemoryPool::instance().setCapacity(capacityFor(g_open));
#if defined(__GLIBC__)
    // The freed frame buffers leave holes in the allocator's arenas (one per frame
    // thread) that it would keep: given back to the system with the last stream.
    if (before > 0 && g_open == 0)
        ::malloc_trim(0);
#endif
}
}  // namespace

void streamOpened() { adjust(1); }

void streamClosed() { adjust(-1); }

void apply() { adjust(0); }

int openStreams()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_open;
}

}  // namespace framepool
