#include "engine/ProgressClock.h"

namespace sorvane {

ProgressClock::ProgressClock(std::chrono::milliseconds interval, std::function<void()> tick) {
    // An interval of 0 asks for lines as often as the rows allow; the clock still sleeps.
    const auto period = std::max(interval, std::chrono::milliseconds(10));
    thread_ = std::thread([this, period, tick = std::move(tick)] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
            lock.unlock();
            tick();
            lock.lock();
        }
    });
}

ProgressClock::~ProgressClock() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

} // namespace sorvane
