#pragma once

#include <cstddef>

namespace sorvane {

// Faults in the freshly allocated, not yet written memory of a large value array on `threads`
// threads at once, each its own part, so that the first write (the zeroing of the array) does
// not take every page fault on one thread. With one thread, or a small array, it does nothing.
void prepareValueMemory(void* data, std::size_t bytes, unsigned threads);

} // namespace sorvane
