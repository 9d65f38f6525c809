/*
 * Runs jobs on threads that live as long as the pool. `start` posts a job under `mutex_` with a
 * new `generation_`; each `work` loop wakes, runs its own copy unlocked and lowers `running_`.
 * When that reaches zero, `wait`, the next `start` or the destructor goes on.
 */
#include "engine/WorkerPool.h"

#include <utility>

namespace sorvane {

WorkerPool::WorkerPool(uint32_t workers) {
    threads_.reserve(workers);
    for (uint32_t w = 0; w < workers; ++w)
        threads_.emplace_back([this, w] { work(w); });
}

WorkerPool::~WorkerPool() {
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        quitting_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::start(Job job) {
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        job_ = std::move(job);
        // Drops a failure of the job before that no `wait` has fetched.
        failure_ = nullptr;
        running_ = size();
        ++generation_;
    }
    started_.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
}

void WorkerPool::runOnAll(Job job) {
    start(std::move(job));
    wait();
}

void WorkerPool::work(uint32_t worker) {
    uint64_t seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Comparing with `seen` keeps a worker from running a job twice, and from missing one
            // posted before it began to wait.
            started_.wait(lock, [&] { return quitting_ || generation_ != seen; });
            if (quitting_)
                return;
            seen = generation_;
            job = job_;
        }
        std::exception_ptr failure;
        try {
            job(worker);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            if (failure && !failure_)
                failure_ = failure;
            --running_;
        }
        finished_.notify_all();
    }
}

} // namespace sorvane
