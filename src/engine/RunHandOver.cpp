/*
 * Shares the runs of a sweep out among workers and puts their lines in order. A worker claims a
 * run, waits for it to come inside the window and delivers its chunks into the slot at run modulo
 * window. When the head run has chunks, the delivering thread writes them, moves `head_` on past a
 * finished run and wakes those waiting for their turn. One mutex guards the changing state except
 * the atomics `next_` and `abandon`.
 */
#include "engine/RunHandOver.h"

#include "engine/FailureMessage.h"
#include "engine/SimulationRun.h"

#include <algorithm>
#include <chrono>

namespace sorvane {

// A window of at least one keeps the modulo in `slot` defined.
RunHandOver::RunHandOver(uint32_t window, uint32_t runs, Writing writing)
    : window_(std::max(window, 1u)), runs_(runs), out_(std::move(writing)), slots_(window_) {}

void RunHandOver::startAt(uint32_t first) {
    const std::lock_guard lock(mutex_);
    head_ = first;
    next_ = first;
}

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
        // Unlike the plain add in `claim`, a refused attempt uses up no number. A failed exchange
        // loads the current value into `run`, which is then tested against the limit again.
        if (next_.compare_exchange_weak(run, run + 1))
            return run;
    }
    return std::nullopt;
}

RunHandOver::Turn RunHandOver::turn(uint32_t run) {
    const std::lock_guard lock(mutex_);
    if (abandon || run >= failedRun_)
        return Turn::Never;
    // With the head at 10 and a window of 4, runs 10 to 13 are `Now` and 14 is `Later`. A run
    // below the head is `Now` too, and `deliver` then turns it away.
    return run < head_ + window_ ? Turn::Now : Turn::Later;
}

bool RunHandOver::waitForTurn(uint32_t run) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return abandon || run >= failedRun_ || run < head_ + window_; });
    return !abandon && run < failedRun_;
}

std::optional<uint32_t> RunHandOver::claimBackup(uint32_t before) {
    const std::lock_guard lock(mutex_);
    if (abandon || closed_)
        return std::nullopt;
    const uint32_t end = std::min({next_.load(), runs_, failedRun_, head_ + window_, before});
    for (uint32_t run = head_; run < end; ++run) {
        Slot& candidate = slot(run);
        if (candidate.owner == nobody && !candidate.backedUp) {
            candidate.backedUp = true;
            return run;
        }
    }
    return std::nullopt;
}

bool RunHandOver::headWritable() const {
    if (busy_ || closed_ || head_ >= runs_ || head_ >= failedRun_)
        return false;
    const Slot& head = slot(head_);
    return head.done || !head.chunks.empty();
}

bool RunHandOver::deliver(uint32_t run, RunText& text, bool last, uint32_t worker) {
    std::unique_lock lock(mutex_);
    Slot& into = slot(run);
    // A run already written lent its slot to a later one. A run whose last chunk is in takes
    // no more, even from the worker that brought it: that is the run done a second time.
    if (run < head_ || into.done || (into.owner != nobody && into.owner != worker))
        return false;
    into.owner = worker;
    into.chunks.push_back(std::move(text));
    if (last)
        into.done = true;
    text = RunText();
    if (!spare_.empty()) {
        text = std::move(spare_.back());
        spare_.pop_back();
    }
    // Only lines of the head run can be written now; the others wait for the run before them,
    // whose last chunk brings the writing on to them.
    if (run == head_ && headWritable())
        writeInOrder(lock);
    return true;
}

void RunHandOver::writeInOrder(std::unique_lock<std::mutex>& lock) {
    busy_ = true;
    for (;;) {
        const uint32_t run = head_;
        Slot& head = slot(run);
        beingWritten_.swap(head.chunks);
        // Read under the same lock as the swap: a last chunk that comes during the writing belongs
        // to the next round, so the run is not called finished before that chunk is written.
        const bool done = head.done;
        lock.unlock();
        std::optional<QString> failure;
        // Nothing may escape from here: the lock is released and `busy_` is set, so no other
        // thread would write again and `wait` would not end.
        try {
            for (const RunText& chunk : beingWritten_)
                out_.write(run, chunk);
            if (done)
                out_.finished(run);
        } catch (...) {
            failure = failureMessage(std::current_exception());
        }
        lock.lock();
        for (RunText& chunk : beingWritten_) {
            if (spare_.size() >= window_)
                break;
            chunk.clear();
            spare_.push_back(std::move(chunk));
        }
        beingWritten_.clear();
        if (failure && run < failedRun_) {
            failedRun_ = run;
            failure_ = *failure;
        }
        if (done && !failure) {
            head.done = false;
            head.owner = nobody;
            head.backedUp = false;
            ++head_;
            turn_.notify_all();
        }
        // Let go for a moment only because `headWritable` refuses while it is set; the lock is
        // held, so no other thread sees the gap.
        busy_ = false;
        if (failure || !headWritable())
            break;
        busy_ = true;
    }
    if (head_ >= runs_ || head_ >= failedRun_) {
        // Whatever the others are on is not wanted: they stop while `wait` wakes up.
        abandon = true;
        turn_.notify_all();
        ended_.notify_all();
    }
}

void RunHandOver::fail(uint32_t run, const QString& message) {
    {
        const std::lock_guard lock(mutex_);
        // Only the earliest failure counts: after run 7, a failure of run 5 replaces it and one of
        // run 6 does not. The runs before it are still to be written.
        if (run < failedRun_) {
            failedRun_ = run;
            failure_ = message;
        }
    }
    turn_.notify_all();
    ended_.notify_all();
}

void RunHandOver::giveUp() {
    {
        const std::lock_guard lock(mutex_);
        abandon = true;
        closed_ = true;
    }
    turn_.notify_all();
    ended_.notify_all();
}

RunHandOver::End RunHandOver::wait() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // No end is declared while a thread is writing. Setting `closed_` under the lock with no
        // writer at work is what keeps the files untouched after the return.
        if (!busy_) {
            std::optional<End> end;
            if (SimulationRun::stopRequested)
                end = End::Stopped;
            else if (head_ >= failedRun_)
                end = End::Failed;
            else if (head_ >= runs_)
                end = End::Written;
            if (end) {
                closed_ = true;
                return *end;
            }
        }
        // A stop request cannot wake a condition variable, so look again now and then.
        ended_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

QString RunHandOver::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

} // namespace sorvane
