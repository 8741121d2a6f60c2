// Process-wide source of the frame buffers (payload copies and converted images).
//
// Blocks are kept by size class (four classes per power of two) and handed out
// again, so a steady stream of frames reuses the same memory instead of
// returning it to the system and page-faulting it in again for every frame.
// The bytes kept unused are bounded; a block that would pass the bound goes
// back to the system. Thread-safe.
#pragma once

#include "VistrelExport.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class VISTREL_API CMemoryPool {
public:
    static CMemoryPool& instance();

    // A block of at least nSize bytes (64-byte aligned), or null (logged) when it
    // cannot be had or nSize is negative. Never throws.
    unsigned char* alloc(int nSize);
    // Returns a block from alloc; null is ignored.
    void release(unsigned char* pBlock);

    // Largest number of bytes kept in unused blocks (default 512 MiB); lowering it
    // frees what is over.
    void setCapacity(uint64_t bytes);
    uint64_t capacity() const;
    // Bytes now kept in unused blocks, and how many blocks.
    uint64_t cachedBytes() const;
    size_t cachedBlocks() const;
    // Frees every unused block.
    void trim();

    // Usable bytes of the size class serving nSize (nSize itself below the smallest class).
    static uint64_t classBytes(uint64_t nSize);

    CMemoryPool() = default;
    ~CMemoryPool();
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

private:
    static constexpr int kClasses = 4 * 40;
    void shrinkTo(uint64_t limit);  // with m_lock held

    mutable std::mutex m_lock;
    std::vector<void*> m_free[kClasses];
    uint64_t m_cached = 0;
    size_t m_blocks = 0;
    uint64_t m_capacity = uint64_t(512) << 20;
};
