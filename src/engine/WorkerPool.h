#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

// A fixed set of threads that each run the same job, told apart by their number.
class WorkerPool {
public:
    using Job = std::function<void(uint32_t worker)>;

    explicit WorkerPool(uint32_t workers);
    ~WorkerPool(); // waits for the job in progress, then ends the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    uint32_t size() const { return uint32_t(threads_.size()); }

    // Starts `job` on every worker and returns at once; `wait` returns when all have finished.
    // One job at a time.
    void start(Job job);
    // Waits for the job, then raises the first exception a worker let out of it, if any.
    void wait();
    // `start` and `wait`.
    void runOnAll(Job job);

private:
    void work(uint32_t worker);

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    Job job_;
    uint64_t generation_ = 0;
    uint32_t running_ = 0;
    bool quitting_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

} // namespace sorvane
