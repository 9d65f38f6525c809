#include "engine/RunHandOver.h"

#include "engine/SimulationRun.h"

#include <chrono>

namespace sorvane {

std::optional<uint32_t> RunHandOver::claimInWindow() {
    uint32_t limit = 0;
    {
        const std::lock_guard lock(mutex_);
        if (abandon)
            return std::nullopt;
        limit = std::min(failedRun_, head_ + window_);
    }
    uint32_t run = next_.load();
    while (run < limit) {
        if (next_.compare_exchange_weak(run, run + 1))
            return run;
    }
    return std::nullopt;
}

bool RunHandOver::waitForTurn(uint32_t run) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandon || run >= failedRun_ || run < head_ + window_; });
    return !abandon && run < failedRun_;
}

void RunHandOver::deliver(uint32_t run, RunText&& text, bool last) {
    {
        const std::lock_guard lock(mutex_);
        pending_[run].push_back(std::move(text));
        if (last)
            done_.insert(run);
    }
    changed_.notify_all();
}

void RunHandOver::fail(uint32_t run, const QString& message) {
    {
        const std::lock_guard lock(mutex_);
        if (run < failedRun_) {
            failedRun_ = run;
            failure_ = message;
        }
    }
    changed_.notify_all();
}

void RunHandOver::giveUp() {
    abandon = true;
    changed_.notify_all();
}

RunHandOver::Next RunHandOver::take(uint32_t head, std::deque<RunText>& chunks, bool& finished) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (SimulationRun::stopRequested)
            return Next::Stopped;
        if (failedRun_ <= head)
            return Next::Failed;
        auto found = pending_.find(head);
        const bool complete = done_.contains(head);
        if (complete || (found != pending_.end() && !found->second.empty())) {
            if (found != pending_.end())
                chunks.swap(found->second);
            finished = complete;
            return Next::Chunks;
        }
        // A stop request cannot wake a condition variable, so look again now and then.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void RunHandOver::advance(uint32_t head) {
    {
        const std::lock_guard lock(mutex_);
        pending_.erase(head);
        done_.erase(head);
        head_ = head + 1;
    }
    changed_.notify_all();
}

} // namespace sorvane
