#pragma once

#include "engine/RunText.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvane {

// What the workers of a sweep of whole runs share: which run comes next, the chunks of finished
// lines of the runs inside the window, the first failure, and the writing of the lines in run
// order. Workers elsewhere (other processes of a job) hand their runs over through it too.
//
// There is no thread of its own for writing: whoever hands over a chunk the files can take next
// writes it, and whatever came in order behind it, unless another thread is writing already,
// which then takes those too. A writing thread of its own, a core's worth of threads besides the
// workers, was woken late or not at all while every core was busy, and the workers waited for it.
//
// At the end of a sweep the workers that have no run left do again a run others are still on
// and have not yet handed any of over (`claimBackup`): a run gives the same lines whoever does
// it, and on a machine where some core is shared with other work, the run it holds would
// otherwise keep the whole sweep waiting. The first to hand a chunk over keeps the run.
class RunHandOver {
public:
    // What the lines go to, in run order and from one thread at a time, though not always the
    // same one: `write` takes a chunk of run `run`, `finished` is told when a run is all written.
    // Either may raise; the sweep then fails at that run with its message.
    struct Writing {
        std::function<void(uint32_t run, const RunText& chunk)> write;
        std::function<void(uint32_t run)> finished;
    };

    // The worker number `deliver` is given for the runs of other processes.
    static constexpr uint32_t otherProcesses = UINT32_MAX - 1;

    // `window` runs at most are handed over and not yet written.
    RunHandOver(uint32_t window, uint32_t runs, Writing writing);

    // Read at every step of every run, so on a cache line of its own: the lines around it
    // change with every run handed over.
    alignas(64) std::atomic<bool> abandon{false};

    // Starts at `first`, the runs before it counting as written; before any run is claimed.
    void startAt(uint32_t first);

    // The next run nobody has taken yet.
    uint32_t claim() { return next_.fetch_add(1); }
    // The next run, only when it is inside the window and before any failed run; never waits.
    std::optional<uint32_t> claimInWindow();

    // Whether `run` is inside the window, still outside it, or no longer wanted; never waits.
    enum class Turn { Now, Later, Never };
    Turn turn(uint32_t run);
    // Waits until `run` is inside the window; false when the run is no longer wanted.
    bool waitForTurn(uint32_t run);
    // The first run before `before` that others are on, that nobody has handed any of over yet
    // and nobody does again already, if there is one: for a worker that has nothing else to do
    // until its own run `before` comes inside the window. Never that run itself, nor one after
    // it: a worker given its own run to do "again" did it twice, and both copies were written.
    std::optional<uint32_t> claimBackup(uint32_t before = UINT32_MAX);

    // Hands over a chunk of the lines of `run` (inside the window), the last one when `last`,
    // from `worker` (any number that tells those doing the same run apart), and writes what is
    // next in order if nobody is writing. `text` is left empty, with the room of a chunk
    // written before when there is one, to be filled again. False, taking nothing, when
    // another worker handed the run over first, or the run's last chunk is in already (whoever
    // brought it): this one can leave it.
    bool deliver(uint32_t run, RunText& text, bool last, uint32_t worker);
    void fail(uint32_t run, const QString& message);
    void giveUp();

    // Waits until every run is written, a run not yet written failed, or a stop was requested;
    // nothing is written after it returns.
    enum class End { Written, Failed, Stopped };
    End wait();

    QString failure() const;

private:
    static constexpr uint32_t nobody = UINT32_MAX;
    struct Slot {
        std::vector<RunText> chunks;
        bool done = false;
        uint32_t owner = nobody; // the worker whose chunks these are
        bool backedUp = false;   // a second worker is on the run
    };

    Slot& slot(uint32_t run) { return slots_[run % window_]; }
    const Slot& slot(uint32_t run) const { return slots_[run % window_]; }
    bool headWritable() const; // with the lock held
    void writeInOrder(std::unique_lock<std::mutex>& lock);

    const uint32_t window_;
    const uint32_t runs_;
    const Writing out_;
    alignas(64) std::atomic<uint32_t> next_{0};
    mutable std::mutex mutex_;
    std::condition_variable turn_;  // the window moved on
    std::condition_variable ended_; // the end `wait` waits for may have come
    uint32_t head_ = 0;
    std::vector<Slot> slots_;           // the runs inside the window, by run modulo the window
    std::vector<RunText> spare_;        // written chunks, emptied, whose room is used again
    std::vector<RunText> beingWritten_; // by the thread that writes
    bool busy_ = false;                 // a thread is writing
    bool closed_ = false;               // `wait` returned or the sweep was given up: write no more
    uint32_t failedRun_ = UINT32_MAX;
    QString failure_;
};

} // namespace sorvane
