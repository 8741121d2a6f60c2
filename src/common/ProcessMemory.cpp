/*
 * Limits malloc arenas and default thread stacks, and admits readers by the address space a
 * process limit leaves. ReaderAddressSpace objects share one total of reserved bytes, which later
 * admissions and left() take into account.
 */
#include "ProcessMemory.h"

#include "UsableCpus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tavrin {

// One arena per usable CPU, kept within 2 to 8: 1 CPU gives 2, 4 give 4, 64 give 8.
int mallocArenasFor(int usableCpus)
{
    return std::min(8, std::max(2, usableCpus));
}

// The new stack default applies only to threads created afterwards, so this belongs before they
// start.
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

// SIZE_MAX stands for no limit or an unreadable usage. With 4096-byte pages, 25600 pages under a
// limit of 1073741824 bytes leave 968884224.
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

int mallocArenaCount()
{
    // malloc_info lists one <heap nr="..."> per arena, the main one included.
    char* text = nullptr;
    std::size_t size = 0;
    FILE* f = ::open_memstream(&text, &size);
    if (!f)
        return -1;
    const bool listed = ::malloc_info(0, f) == 0;
    // Closing the stream completes text, so the search must come after it.
    std::fclose(f);
    int count = 0;
    for (const char* at = text; listed && at && (at = std::strstr(at, "<heap nr=")); ++at)
        ++count;
    std::free(text);
    return listed ? count : -1;
}

namespace {
std::atomic<std::size_t> g_reserved{0};
std::mutex g_reserveMutex;  // one admission at a time: each counts the ones before it
}  // namespace

std::size_t reservedAddressSpace()
{
    return g_reserved.load();
}

// Repeated calls on a holder count once. Without a limit the check is skipped, but the reservation
// is still counted.
bool ReaderAddressSpace::reserve()
{
    const std::lock_guard<std::mutex> lock(g_reserveMutex);
    if (m_held.load())
        return true;
    const std::size_t left = addressSpaceLeft();
    if (left != SIZE_MAX) {
        const int made = mallocArenaCount();
        // Arenas not made yet will still take address space: with 4 allowed and 1 made, room for 3
        // more is asked.
        const int allowed = mallocArenasFor(usableCpuCount());
        // Not known: as if only the main arena were made.
        const std::size_t toCome = std::size_t(std::max(0, allowed - (made > 0 ? made : 1)));
        const std::size_t need = g_reserved.load() + toCome * kArenaAddressSpace + kReaderAddressSpace;
        if (left < need)
            return false;
    }
    g_reserved += kReaderReserve;
    m_held = true;
    return true;
}

void ReaderAddressSpace::release()
{
    // The exchange lets only one of several releases subtract the reservation.
    if (m_held.exchange(false))
        g_reserved -= kReaderReserve;
}

// Leaves out this reader's own reservation: with three readers holding one, a holder subtracts
// two. The result stops at 0 instead of wrapping.
std::size_t ReaderAddressSpace::left() const
{
    const std::size_t left = addressSpaceLeft();
    if (left == SIZE_MAX)
        return left;
    const std::size_t reserved = g_reserved.load();
    const std::size_t others = m_held.load() && reserved >= kReaderReserve ? reserved - kReaderReserve : reserved;
    return left > others ? left - others : 0;
}

void releaseFreeMemory()
{
    ::malloc_trim(0);
}

}  // namespace tavrin
