#include "Utils/StartHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#ifndef __has_feature
#define __has_feature(x) 0
#endif
// Only glibc's own allocator keeps the heap this way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || __has_feature(address_sanitizer) || \
    __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || !defined(__GLIBC__)
#define TAVRIN_GLIBC_HEAP 0
#else
#define TAVRIN_GLIBC_HEAP 1
#endif

namespace tavrin {

std::size_t reserveStartHeap(std::size_t bytes)
{
#if TAVRIN_GLIBC_HEAP
    // Pieces under the allocator's mmap threshold come from the heap. Freed, they
    // join into one free chunk that later small blocks are cut from; the highest
    // piece stays taken as a fence, so that chunk is not the heap's top, which
    // free() would hand back to the kernel.
    constexpr std::size_t kPiece = 64 * 1024;
    static void* fence = nullptr;
    if (fence || bytes < kPiece)
        return 0;
    std::vector<char*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (std::size_t i = 0; i <= bytes / kPiece; ++i)
        if (char* p = static_cast<char*>(std::malloc(kPiece)))
            pieces.push_back(p);
    if (pieces.empty())
        return 0;
    std::sort(pieces.begin(), pieces.end());
    fence = pieces.back();
    pieces.pop_back();

    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    std::size_t filled = 0;
    bool refused = false;
    auto populate = [&](std::uintptr_t from, std::uintptr_t to) {
        from = (from + page - 1) & ~(page - 1);
        to &= ~(page - 1);
        if (refused || to <= from)
            return;
        if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
            filled += to - from;
        else
            refused = true;
    };
    // Adjacent pieces are one range (the allocator's header lies between them).
    std::uintptr_t runStart = 0, runEnd = 0;
    for (char* p : pieces) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
        if (runEnd && at <= runEnd + 64) {
            runEnd = at + kPiece;
            continue;
        }
        populate(runStart, runEnd);
        runStart = at;
        runEnd = at + kPiece;
    }
    populate(runStart, runEnd);
    for (char* p : pieces)
        std::free(p);
    return filled;
#else
    (void)bytes;
    return 0;
#endif
}

} // namespace tavrin
