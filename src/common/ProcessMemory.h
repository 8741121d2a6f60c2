// The address space the process takes per thread, bounded at start. Left alone,
// glibc gives every thread that allocates while the others hold theirs an arena of
// its own (64 MiB of address space each, up to 8 per CPU of the machine), and every
// thread a stack of the stack limit's size (8 MiB on Debian): with a reader's dozen
// threads that was about 0.55 GB of address space per reader, for 0.05 GB used.
#pragma once

#include <atomic>
#include <cstddef>

namespace tavrin {

// The stack of a thread made without a size of its own (the size glibc itself gives
// when the stack limit is unlimited).
constexpr std::size_t kThreadStackBytes = std::size_t(2) << 20;

// The address space a reader takes at most once connected and streaming (its
// threads' stacks, its frames on the way and on display), with a margin: a reader
// is connected only while the process's limit leaves this much beside what the
// readers admitted before it still hold (ReaderAddressSpace), and a stream started
// only while it leaves kStreamAddressSpace.
constexpr std::size_t kReaderAddressSpace = std::size_t(128) << 20;
constexpr std::size_t kStreamAddressSpace = std::size_t(96) << 20;

// What an admitted reader holds until its stream has started (ReaderAddressSpace):
// a reader takes 42 MB of address space on average once shown (eight: 360 MB above
// the window's own), 5 MB of it at its connect, the rest as its stream and its pane
// start, in steps of whole thread stacks and 64 MiB heaps.
constexpr std::size_t kReaderReserve = std::size_t(48) << 20;

// The address space glibc reserves for each malloc arena beside the main one (its
// first heap): the threads of the first reader make most of the arenas allowed.
constexpr std::size_t kArenaAddressSpace = std::size_t(64) << 20;

// The address space the process may still take under its limit (RLIMIT_AS less
// what it has now); SIZE_MAX without a limit.
std::size_t addressSpaceLeft();

// The malloc arenas for `usableCpus` CPUs: one per CPU, at least 2, at most 8.
int mallocArenasFor(int usableCpus);

// At most mallocArenasFor(usableCpuCount()) arenas, and kThreadStackBytes for every
// thread made afterwards without a stack size. Called first thing at start, before
// any thread exists.
void boundProcessMemory();

// What one reader is promised from its admission until its stream has started, or
// it is refused or closed: the readers one "Connect all" admits take their memory
// only once their streams start, so each admission counts what those before it
// will still take. Process-wide; a device holds one.
class ReaderAddressSpace {
public:
    ReaderAddressSpace() = default;
    ~ReaderAddressSpace() { release(); }
    ReaderAddressSpace(const ReaderAddressSpace&) = delete;
    ReaderAddressSpace& operator=(const ReaderAddressSpace&) = delete;

    // Holds kReaderReserve when what the limit leaves, less what the other readers
    // hold and what the malloc arenas still to be made take, leaves
    // kReaderAddressSpace; false otherwise (nothing held). Always true without a limit.
    bool reserve();
    // Gives back what reserve() took, once.
    void release();
    bool held() const { return m_held.load(); }
    // What the limit leaves for this reader: the rest less what the others hold.
    std::size_t left() const;

private:
    std::atomic<bool> m_held{false};
};

// The address space the readers hold now (ReaderAddressSpace).
std::size_t reservedAddressSpace();

// The malloc arenas made so far, the main one included (-1 when not known).
int mallocArenaCount();

// Hands the free memory the allocator keeps in its arenas back to the system (once
// readers have closed).
void releaseFreeMemory();

// Marks the calling thread's work, while it lives, as work that catches
// std::bad_alloc at its edge (a reader's connect or stream start, a frame): the
// program's out-of-memory handler then lets the allocation throw, and fails that
// work, instead of ending the program. Nests.
class CatchAllocationFailure {
public:
    CatchAllocationFailure();
    ~CatchAllocationFailure();
    CatchAllocationFailure(const CatchAllocationFailure&) = delete;
    CatchAllocationFailure& operator=(const CatchAllocationFailure&) = delete;
};

// True while the calling thread is inside a CatchAllocationFailure. The count is
// defined once, in the shared library tavrin_allocmark: whatever marks work or asks
// links it, so every library reaches the same count.
bool allocationFailureCaught();

}  // namespace tavrin
