/*
 * Runs one job on freshly made threads, keeping the first exception under `mutex_` until `join`
 * has ended every thread and raises it.
 */
#include "engine/WorkerThreads.h"

#include <utility>

namespace sorvane {

WorkerThreads::WorkerThreads(Job job) : job_(std::move(job)) {}

void WorkerThreads::start(uint32_t workers) {
    threads_.reserve(threads_.size() + workers);
    for (uint32_t w = 0; w < workers; ++w) {
        threads_.emplace_back([this, w] {
            try {
                job_(w);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
            }
        });
    }
}

WorkerThreads::~WorkerThreads() {
    for (std::thread& thread : threads_) {
        // `join` leaves its ended threads in the list, and joining one again would raise. A
        // failure not fetched by `join` is dropped here.
        if (thread.joinable())
            thread.join();
    }
}

void WorkerThreads::join() {
    for (std::thread& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    const std::lock_guard lock(mutex_);
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
}

} // namespace sorvane
