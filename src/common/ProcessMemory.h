// The address space the process takes per thread, bounded at start. Left alone,
// glibc gives every thread that allocates while the others hold theirs an arena of
// its own (64 MiB of address space each, up to 8 per CPU of the machine), and every
// thread a stack of the stack limit's size (8 MiB on Debian): with a reader's dozen
// threads that was about 0.55 GB of address space per reader, for 0.05 GB used.
#pragma once

#include <cstddef>

namespace tavrin {

// The stack of a thread made without a size of its own (the size glibc itself gives
// when the stack limit is unlimited).
constexpr std::size_t kThreadStackBytes = std::size_t(2) << 20;

// The address space a reader takes at most once connected and streaming (its
// threads' stacks, its frames on the way and on display), with a margin: a reader
// is connected only while the process's limit leaves this much, and a stream
// started only while it leaves kStreamAddressSpace.
constexpr std::size_t kReaderAddressSpace = std::size_t(128) << 20;
constexpr std::size_t kStreamAddressSpace = std::size_t(96) << 20;

// The address space the process may still take under its limit (RLIMIT_AS less
// what it has now); SIZE_MAX without a limit.
std::size_t addressSpaceLeft();

// The malloc arenas for `usableCpus` CPUs: one per CPU, at least 2, at most 8.
int mallocArenasFor(int usableCpus);

// At most mallocArenasFor(usableCpuCount()) arenas, and kThreadStackBytes for every
// thread made afterwards without a stack size. Called first thing at start, before
// any thread exists.
void boundProcessMemory();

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

// True while the calling thread is inside a CatchAllocationFailure (one count for
// the process: every library that marks work reaches the same one).
bool allocationFailureCaught();

}  // namespace tavrin
