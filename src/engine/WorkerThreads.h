#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

// Threads that each run one job once, told apart by their number, and end with it: a thread that
// runs out of work is gone at once instead of waiting to be told to quit, so the last of a
// sweep's workers do not keep the others' ending waiting.
class WorkerThreads {
public:
    using Job = std::function<void(uint32_t worker)>;

    explicit WorkerThreads(Job job);
    ~WorkerThreads(); // joins whatever has not been joined
    // Starts the job on `workers` threads. When a thread cannot be made, the ones started
    // still run: tell them to give up before this object goes.
    void start(uint32_t workers);
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Waits for every thread to end, then raises the first exception a job let out, if any.
    void join();

private:
    Job job_;
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

} // namespace sorvane
