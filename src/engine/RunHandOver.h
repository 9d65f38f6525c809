#pragma once

#include "engine/RunText.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace sorvane {

// What the workers of a sweep of whole runs share with the thread that writes: which run comes
// next, the chunks of finished lines of the runs inside the window, and the first failure.
// Workers elsewhere (other processes of a job) hand their runs over through it too.
class RunHandOver {
public:
    explicit RunHandOver(uint32_t window) : window_(window) {}

    std::atomic<bool> abandon{false};

    // The next run nobody has taken yet.
    uint32_t claim() { return next_.fetch_add(1); }
    // The next run, only when it is inside the window and before any failed run; never waits.
    std::optional<uint32_t> claimInWindow();

    // Waits until `run` is inside the window; false when the run is no longer wanted.
    bool waitForTurn(uint32_t run);

    void deliver(uint32_t run, RunText&& text, bool last);
    void fail(uint32_t run, const QString& message);
    void giveUp();

    // The writer's side: the chunks of run `head` that have come, and whether that was all of
    // it. Gives nothing once the run at `head` has failed or a stop was requested.
    enum class Next { Chunks, Failed, Stopped };
    Next take(uint32_t head, std::deque<RunText>& chunks, bool& finished);
    void advance(uint32_t head);

    QString failure() const { return failure_; }

private:
    const uint32_t window_;
    std::atomic<uint32_t> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t head_ = 0;
    std::map<uint32_t, std::deque<RunText>> pending_;
    std::set<uint32_t> done_;
    uint32_t failedRun_ = UINT32_MAX;
    QString failure_;
};

} // namespace sorvane
