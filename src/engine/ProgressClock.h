#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sorvane {

// Calls `tick` on a thread of its own once every interval until it is destroyed, so a run whose
// rows come slowly still tells how far it has come.
class ProgressClock {
public:
    ProgressClock(std::chrono::milliseconds interval, std::function<void()> tick);
    // Stops the thread and waits for it; no tick comes after.
    ~ProgressClock();

    ProgressClock(const ProgressClock&) = delete;
    ProgressClock& operator=(const ProgressClock&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace sorvane
