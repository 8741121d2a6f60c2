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

// The malloc arenas for `usableCpus` CPUs: one per CPU, at least 2, at most 8.
int mallocArenasFor(int usableCpus);

// At most mallocArenasFor(usableCpuCount()) arenas, and kThreadStackBytes for every
// thread made afterwards without a stack size. Called first thing at start, before
// any thread exists.
void boundProcessMemory();

// The free memory of every arena handed back to the system (once readers closed).
void giveBackFreeMemory();

}  // namespace tavrin
