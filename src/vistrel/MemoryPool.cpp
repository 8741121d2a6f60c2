/*
 * Hands out byte blocks from the heap through one shared instance; a negative size or a failed
 * allocation is logged and gives null.
 */
#include "MemoryPool.h"

#include "Pellor.h"

#include <new>

CMemoryPool& CMemoryPool::instance()
{
    static CMemoryPool pool;
    return pool;
}

unsigned char* CMemoryPool::alloc(int nSize)
{
    unsigned char* p = nSize < 0 ? nullptr : new (std::nothrow) unsigned char[size_t(nSize)];
    if (!p)
        LOG_AT(PELLOR_LEVEL_ERROR, "new uchar[%d] failed.", nSize);
    return p;
}

void CMemoryPool::release(unsigned char* pBlock)
{
    delete[] pBlock;
}
