// The heap the start-up writes, filled in at once.
//
// Each page the program first writes costs the kernel a fault; in a virtual
// machine a fault takes 10-25 us, and a start writes some 1,200 fresh heap pages.
// One populating call fills the same pages in a tenth of that time.
#pragma once

#include <cstddef>

namespace tavrin {

// Grows the main thread's heap by about `bytes`, fills those pages in with one
// call and leaves them free for the next allocations. Returns the bytes filled
// in: 0 where the allocator or the kernel offers no way (a sanitizer's allocator,
// a kernel before 5.14).
std::size_t reserveStartHeap(std::size_t bytes);

} // namespace tavrin
