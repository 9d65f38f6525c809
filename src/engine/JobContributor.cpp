#include "engine/JobContributor.h"

#include "engine/EngineError.h"
#include "engine/MpiJob.h"
#include "engine/SimulationRun.h"
#include "engine/SweepRunner.h"
#include "engine/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace sorvane {
namespace {

// The runs granted to this process and not yet begun, in the order they were granted.
class GrantedRuns {
public:
    void add(uint32_t run) {
        {
            const std::lock_guard lock(mutex_);
            runs_.push_back(run);
        }
        changed_.notify_one();
    }
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    std::optional<uint32_t> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !runs_.empty(); });
        if (closed_)
            return std::nullopt;
        const uint32_t run = runs_.front();
        runs_.pop_front();
        return run;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint32_t> runs_;
    bool closed_ = false;
};

// Messages the workers have made and the talking thread has not sent yet. Workers wait while it
// holds `limit` bytes, so a slow writer slows them instead of filling memory.
class Outbox {
public:
    explicit Outbox(std::size_t limit) : limit_(limit) {}

    // False when the job no longer wants it.
    bool put(JobTag tag, QByteArray bytes) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return closed_ || held_ < limit_; });
        if (closed_)
            return false;
        held_ += std::size_t(bytes.size());
        items_.push_back({tag, std::move(bytes)});
        return true;
    }
    // The oldest message, if there is one; never waits.
    std::optional<std::pair<JobTag, QByteArray>> take() {
        std::unique_lock lock(mutex_);
        if (items_.empty())
            return std::nullopt;
        auto item = std::move(items_.front());
        items_.pop_front();
        held_ -= std::size_t(item.second.size());
        room_.notify_all();
        return item;
    }
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            items_.clear();
            held_ = 0;
        }
        room_.notify_all();
    }

private:
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::pair<JobTag, QByteArray>> items_;
    std::size_t held_ = 0;
    bool closed_ = false;
};

// Read at every step of every run, so on a cache line of its own: beside the locks that the
// workers and the talking thread take for every message, each step could miss the cache.
struct alignas(64) StopFlag {
    std::atomic<bool> abandon{false};
};

// Sends still in flight before further messages wait in the outbox: as many as the runs the
// writer may grant this process's workers, so that a writer slow to take them in holds up no
// worker that has lines ready.
constexpr std::size_t sendsAtOnce = 32;

} // namespace

JobContributor::JobContributor(MpiJob& job) : job_(job) {}

void JobContributor::serve(const SweepRunner& sweep,
                           std::vector<std::unique_ptr<ModelInstance>> instances) {
    spoken_ = true;
    const auto workers = uint32_t(instances.size());
    link_.send(0, JobTag::Hello, JobLink::number(workers));
    if (workers == 0) {
        awaitEnd();
        return;
    }
    GrantedRuns granted;
    Outbox outbox(std::size_t(2) * workers * SweepRunner::chunkBytes);
    StopFlag stop;

    // One thread at a time passes the messages, in the order the workers made them: a worker
    // after each message it made, if no other thread does so already, else the talking thread,
    // which looks in now and then. Every wake-up of a thread on a busy machine can cost a worker
    // its processor for a while, so the workers do it themselves as they go.
    std::mutex talking;
    bool ended = false; // with `talking` held
    const auto pass = [&] {
        while (std::optional<JobLink::Message> message = link_.poll()) {
            if (message->tag == JobTag::Grant)
                granted.add(JobLink::number(message->bytes));
            else if (message->tag == JobTag::End)
                ended = true;
        }
        link_.progress();
        while (!ended && link_.sendsInFlight() < sendsAtOnce) {
            auto item = outbox.take();
            if (!item)
                break;
            link_.send(0, item->first, std::move(item->second));
        }
    };
    const auto post = [&](JobTag tag, QByteArray bytes) {
        if (!outbox.put(tag, std::move(bytes)))
            return false;
        if (const std::unique_lock lock(talking, std::try_to_lock); lock && !ended)
            pass();
        return true;
    };

    auto work = [&](uint32_t worker) {
        RunText text;
        while (const std::optional<uint32_t> run = granted.next()) {
            try {
                sweep.runWhole(
                    *run, *instances[worker], text,
                    [&](RunText& chunk, bool last) {
                        if (!post(JobTag::Chunk, JobLink::chunk(*run, last, chunk)))
                            throw RunAbandoned();
                    },
                    stop.abandon);
            } catch (const RunAbandoned&) {
                return;
            } catch (const EngineError& e) {
                post(JobTag::RunFailed, JobLink::failure(*run, e.message()));
            } catch (const std::bad_alloc&) {
                post(JobTag::RunFailed, JobLink::failure(*run, QStringLiteral("out of memory")));
            } catch (const std::exception& e) {
                post(JobTag::RunFailed, JobLink::failure(*run, QString::fromLocal8Bit(e.what())));
            }
        }
    };
    auto stopWorkers = [&] {
        stop.abandon = true;
        granted.close();
        outbox.close();
    };

    WorkerPool pool(workers);
    pool.start(work);
    for (;;) {
        if (SimulationRun::stopRequested) {
            stopWorkers();
            pool.wait();
            job_.leaveAbruptly();
            throw EngineError(QStringLiteral("stopped on request"));
        }
        {
            const std::lock_guard lock(talking);
            pass();
            if (ended)
                break;
        }
        // Often enough that workers whose granted runs run out seldom wait for more.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stopWorkers();
    pool.wait();
    link_.finishSends();
    link_.send(0, JobTag::Bye, {});
    link_.finishSends();
}

void JobContributor::refuse(const QString& message, std::FILE* err) {
    if (spoken_) {
        std::fputs(("Tarnel: error: " + message + "\n").toUtf8().constData(), err);
        job_.leaveAbruptly();
        return;
    }
    spoken_ = true;
    link_.send(0, JobTag::SetupFailed, message.toUtf8());
    awaitEnd();
}

void JobContributor::awaitEnd() {
    IdleWait wait;
    for (;;) {
        if (SimulationRun::stopRequested) {
            job_.leaveAbruptly();
            return;
        }
        std::optional<JobLink::Message> message = link_.poll();
        if (message && message->tag == JobTag::End)
            break;
        link_.progress();
        message ? wait.busy() : wait.idle();
    }
    link_.finishSends();
    link_.send(0, JobTag::Bye, {});
    link_.finishSends();
}

} // namespace sorvane
