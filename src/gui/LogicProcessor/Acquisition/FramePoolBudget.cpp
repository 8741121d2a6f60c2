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
    return kBytesPerReader * uint64_t(std::max(1, streams));
}

void streamOpened()
{
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_open;
    CMemoryPool::instance().setCapacity(capacityFor(g_open));
}

void streamClosed()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_open = std::max(0, g_open - 1);
    CMemoryPool::instance().setCapacity(capacityFor(g_open));
}

void apply()
{
    std::lock_guard<std::mutex> lock(g_lock);
    CMemoryPool::instance().setCapacity(capacityFor(g_open));
}

int openStreams()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_open;
}

}  // namespace framepool
