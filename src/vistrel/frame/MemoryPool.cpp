#include "MemoryPool.h"

#include "Pellor.h"

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Every block starts with this header; the caller's bytes follow at kHeader.
constexpr size_t kHeader = 64;
constexpr uint32_t kMagic = 0x504F4F4Cu;      // handed out
constexpr uint32_t kKeptMagic = 0x4B455054u;  // kept by the pool
constexpr uint32_t kUnpooled = 0xFFFFFFFFu;
// Blocks below this size are not kept: the system allocator serves them well.
constexpr uint64_t kSmallest = 4096;

struct Header {
    uint32_t magic;
    uint32_t sizeClass;  // kUnpooled for small blocks
    uint64_t bytes;      // usable bytes
};

// Class of n >= kSmallest: four classes per power of two from 2^12.
int classOf(uint64_t n)
{
    int e = 63 - __builtin_clzll(n - 1);  // 2^e < n <= 2^(e+1)
    const uint64_t base = uint64_t(1) << e;
    const int quarter = int(((n - 1 - base) * 4) >> e);  // 0..3
    return (e - 11) * 4 + quarter;
}

uint64_t bytesOf(int c)
{
    const int e = c / 4 + 11, q = c % 4;
    const uint64_t base = uint64_t(1) << e;
    return base + ((base * uint64_t(q + 1)) >> 2);
}

Header* headerOf(unsigned char* p)
{
    return reinterpret_cast<Header*>(p - kHeader);
}

}  // namespace

CMemoryPool& CMemoryPool::instance()
{
    // Never destroyed: frames may be released by threads ending after main.
    static CMemoryPool* pool = new CMemoryPool;
    return *pool;
}

CMemoryPool::~CMemoryPool()
{
    trim();
}

uint64_t CMemoryPool::classBytes(uint64_t nSize)
{
    return nSize < kSmallest ? nSize : bytesOf(classOf(nSize));
}

unsigned char* CMemoryPool::alloc(int nSize)
{
    if (nSize < 0) {
        LOG_AT(PELLOR_LEVEL_ERROR, "new uchar[%d] failed.", nSize);
        return nullptr;
    }
    const uint64_t want = uint64_t(nSize);
    const bool pooled = want >= kSmallest;
    const int c = pooled ? classOf(want) : -1;
    const uint64_t bytes = pooled ? bytesOf(c) : want;
    if (pooled) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<void*>& list = m_free[c];
        if (!list.empty()) {
            unsigned char* p = static_cast<unsigned char*>(list.back());
            list.pop_back();
            m_cached -= bytes;
            --m_blocks;
            headerOf(p)->magic = kMagic;
            POOL_UNPOISON(p, want);
            return p;
        }
    }
    void* raw = std::aligned_alloc(kHeader, size_t(kHeader + ((bytes + kHeader - 1) & ~uint64_t(kHeader - 1))));
    if (!raw) {
        LOG_AT(PELLOR_LEVEL_ERROR, "new uchar[%d] failed.", nSize);
        return nullptr;
    }
    Header* h = static_cast<Header*>(raw);
    h->magic = kMagic;
    h->sizeClass = pooled ? uint32_t(c) : kUnpooled;
    h->bytes = bytes;
    unsigned char* p = static_cast<unsigned char*>(raw) + kHeader;
    // Bytes past the request stay out of reach of the sanitizer build's callers.
    POOL_POISON(p + want, bytes - want);
    return p;
}

void CMemoryPool::release(unsigned char* pBlock)
{
    if (!pBlock)
        return;
    Header* h = headerOf(pBlock);
    if (h->magic != kMagic) {
        // A second release would hand the block to two owners.
        LOG_AT(PELLOR_LEVEL_ERROR, "release of a block the pool did not give or already has back");
        return;
    }
    if (h->sizeClass != kUnpooled) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_cached + h->bytes <= m_capacity) {
            h->magic = kKeptMagic;
            m_free[h->sizeClass].push_back(pBlock);
            m_cached += h->bytes;
            ++m_blocks;
            POOL_POISON(pBlock, h->bytes);
            return;
        }
    }
    POOL_UNPOISON(pBlock, h->bytes);
    h->magic = 0;
    std::free(h);
}

void CMemoryPool::shrinkTo(uint64_t limit)
{
    // The largest blocks go first.
    for (int c = kClasses - 1; c >= 0 && m_cached > limit; --c) {
        std::vector<void*>& list = m_free[c];
        while (!list.empty() && m_cached > limit) {
            unsigned char* p = static_cast<unsigned char*>(list.back());
            list.pop_back();
            const uint64_t bytes = bytesOf(c);
            m_cached -= bytes;
            --m_blocks;
            Header* h = headerOf(p);
            h->magic = 0;
            std::free(h);
        }
    }
}

void CMemoryPool::setCapacity(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_capacity = bytes;
    shrinkTo(bytes);
}

uint64_t CMemoryPool::capacity() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_capacity;
}

uint64_t CMemoryPool::cachedBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cached;
}

size_t CMemoryPool::cachedBlocks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_blocks;
}

void CMemoryPool::trim()
{
    std::lock_guard<std::mutex> lock(m_lock);
    shrinkTo(0);
}
