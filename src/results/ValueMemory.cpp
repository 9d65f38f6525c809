#include "results/ValueMemory.h"

#include "common/ParallelChunks.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace sorvane {
namespace {

// Below this the faults cost less than starting the threads.
constexpr std::size_t parallelBytes = std::size_t(64) << 20;

} // namespace

// Small pages on purpose: a large page must be a whole free 2 MB block, and on a virtual machine
// that hands free memory back to its host those are the blocks handed back, which the host must
// supply again at the first touch. Measured on such a machine, the first write of 4 GB on large
// pages took 10 s (6 s on 16 threads), on small pages 1.1 s (0.8 s on 16 threads).
void prepareValueMemory(void* data, std::size_t bytes, unsigned threads) {
    if (threads < 2 || bytes < parallelBytes)
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= begin)
        return;
    const std::uintptr_t pages = (end - begin) / page;
    // Only a head start: on a kernel without MADV_POPULATE_WRITE the first write faults the
    // pages in as it would have anyway.
    runChunks(threads, threads, [&](std::size_t i, std::size_t) {
        const std::uintptr_t from = begin + pages * i / threads * page;
        const std::uintptr_t to = begin + pages * (i + 1) / threads * page;
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
}

} // namespace sorvane
