// Receive buffers of a GigE Vision stream: sized by its control, taken and returned by its
// receiver and by the frames it hands on.
#pragma once

#include "GigEStream.h"

#include <cstdint>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>

namespace Corvan {
namespace GenICam {
namespace GigE {

// Buffers beyond the queued frames that the receiver may hold; the longest datagram taken.
constexpr uint32_t kInFlight = 2;
constexpr std::size_t kMaxDatagram = 9216; // jumbo frames; longer ones arrive cut and are dropped

// The receive buffers of all streams of the process within one total.
class CStreamMemory {
public:
    static constexpr uint64_t kDefaultLimit = 512ull * 1024 * 1024;
    // Never destroyed: a stream let go at the process's exit still gives its share back.
    static CStreamMemory& instance()
    {
        static CStreamMemory* memory = new CStreamMemory;
        return *memory;
    }
    void setLimit(uint64_t bytes)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_limit = bytes ? bytes : kDefaultLimit;
    }
    // Takes `bytes` for `owner` in place of what it held; false, with the reason and what it
    // held kept, when the total would pass the limit.
    bool reserve(const void* owner, uint64_t bytes, CString& why)
    {
        std::lock_guard<std::mutex> l(m_lock);
        auto it = m_held.find(owner);
        const uint64_t mine = it == m_held.end() ? 0 : it->second;
        const uint64_t others = m_total - mine;
        if (bytes > m_limit || others + bytes > m_limit) {
            why = "its receive buffers would take " + mib(bytes) + " while the streams of all cameras may take " +
                  mib(m_limit) + (others ? " (" + mib(others) + " taken by other cameras)" : CString()) +
                  "; a smaller image or fewer buffers fit";
            return false;
        }
        m_total = others + bytes;
        m_held[owner] = bytes;
        return true;
    }
    void release(const void* owner)
    {
        std::lock_guard<std::mutex> l(m_lock);
        auto it = m_held.find(owner);
        if (it == m_held.end())
            return;
        m_total -= it->second;
        m_held.erase(it);
    }
    uint64_t total() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_total;
    }

private:
    static CString mib(uint64_t bytes)
    {
        return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
    }
    mutable std::mutex m_lock;
    uint64_t m_limit = kDefaultLimit;
    uint64_t m_total = 0;
    std::map<const void*, uint64_t> m_held;
};

// Gives the heap's free pages back to the system: receive buffers of a few megabytes come
// from malloc's arenas, which keep what is freed until asked.
inline void trimHeap() { ::malloc_trim(0); }

// Receive buffers of one payload size, at most `count` of them at once. A buffer has room
// for the payload but holds only what packets filled (its pages are touched as they fill),
// so memory grows with the frames a camera sends, not with the size it announces. A frame
// handed on keeps its buffer; the buffer comes back when the last holder lets go of the frame.
class CStreamBufferPool {
public:
    void reset(std::size_t size, uint32_t count)
    {
        TVector<TVector<uint8_t>> old;
        {
            std::lock_guard<std::mutex> l(m_lock);
            ++m_generation;
            old.swap(m_free);
            m_size = size;
            m_count = count;
            m_live = 0;
        }
        // Freed outside the lock; buffers still held by frames go when those frames go.
        if (!old.empty()) {
            old.clear();
            trimHeap();
        }
    }
    // Every buffer let go (stream stopped, camera closed or lost): none taken until a reset.
    void release() { reset(0, 0); }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_size;
    }
    // A free buffer with room for the pool's size, or null when every one is taken.
    std::unique_ptr<TVector<uint8_t>> take(uint32_t& generation)
    {
        std::lock_guard<std::mutex> l(m_lock);
        generation = m_generation;
        if (!m_free.empty()) {
            auto b = std::make_unique<TVector<uint8_t>>(std::move(m_free.back()));
            m_free.pop_back();
            return b;
        }
        if (m_live >= m_count)
            return nullptr;
        ++m_live;
        auto b = std::make_unique<TVector<uint8_t>>();
        b->reserve(m_size); // address space only: pages are touched as packets fill them
        return b;
    }
    // False when the buffer is of an earlier size or generation: it is freed by the caller then.
    bool giveBack(TVector<uint8_t>&& bytes, uint32_t generation)
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (generation != m_generation || bytes.capacity() < m_size || m_size == 0)
            return false;
        m_free.push_back(std::move(bytes));
        return true;
    }
    uint32_t generation() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_generation;
    }

private:
    mutable std::mutex m_lock;
    std::size_t m_size = 0;
    uint32_t m_count = 0, m_live = 0, m_generation = 0;
    TVector<TVector<uint8_t>> m_free;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
