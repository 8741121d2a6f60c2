#include "LogicProcessor/Acquisition/FramePoolBudget.h"

#include "MemoryPool.h"

#include <algorithm>
#include <mutex>

namespace framepool {
namespace {
std::mutex g_lock;
int g_open = 0;
}  // namespace

uint64_t capacityFor(int streams)
{
    return std::min(kMaxBytes, kBytesPerReader * uint64_t(std::max(1, streams)));
}

namespace {
// Changes the count of open streams by `delta` and sizes the pool for it.
void adjust(int delta)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_open = std::max(0, g_open + delta);
    CMemoryPool::instance().setCapacity(capacityFor(g_open));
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
