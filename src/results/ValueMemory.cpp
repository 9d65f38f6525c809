#include "results/ValueMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        const std::uintptr_t from = begin + pages * i / threads * page;
        const std::uintptr_t to = begin + pages * (i + 1) / threads * page;
        // Only a head start: on a kernel without MADV_POPULATE_WRITE, or when a thread cannot be
        // had, the first write faults the pages in as it would have anyway.
        const auto populate = [from, to] {
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        };
        try {
            workers.emplace_back(populate);
        } catch (const std::system_error&) {
            populate();
        }
    }
    for (auto& worker : workers)
        worker.join();
}

} // namespace sorvane
