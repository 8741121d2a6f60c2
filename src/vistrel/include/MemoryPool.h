// Process-wide source of the frame buffers (payload copies and converted images).
#pragma once

#include "VistrelExport.h"

class VISTREL_API CMemoryPool {
public:
    static CMemoryPool& instance();

    // A new block of nSize bytes, or null (logged) when it cannot be had or
    // nSize is negative. Never throws.
    unsigned char* alloc(int nSize);
    // Returns a block from alloc; null is ignored.
    void release(unsigned char* pBlock);

private:
    CMemoryPool() = default;
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;
};
