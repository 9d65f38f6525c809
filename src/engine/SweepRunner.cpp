#include "engine/SweepRunner.h"

#include "engine/EngineError.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace sorvane {
namespace {

// Where a failure happened within a run of a shared-out grid, in the order one worker would
// meet failures: by step, evaluation before writing, then by column and cell.
struct FailurePlace {
    uint64_t step = 0;
    int phase = 0; // 0 evaluating, 1 writing the row
    uint32_t column = 0;
    uint32_t cell = 0;
    auto operator<=>(const FailurePlace&) const = default;
};

struct CellFailure {
    FailurePlace place;
    QString message;
};

// What the workers of a sweep of whole runs share with the thread that writes.
class RunHandOver {
public:
    explicit RunHandOver(uint32_t window) : window_(window) {}

    std::atomic<bool> abandon{false};

    uint32_t claim() { return next_.fetch_add(1); }

    // Waits until `run` is inside the window; false when the run is no longer wanted.
    bool waitForTurn(uint32_t run) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandon || run >= failedRun_ || run < head_ + window_; });
        return !abandon && run < failedRun_;
    }

    void deliver(uint32_t run, RunText&& text, bool last) {
        {
            const std::lock_guard lock(mutex_);
            pending_[run].push_back(std::move(text));
            if (last)
                done_.insert(run);
        }
        changed_.notify_all();
    }

    void fail(uint32_t run, const QString& message) {
        {
            const std::lock_guard lock(mutex_);
            if (run < failedRun_) {
                failedRun_ = run;
                failure_ = message;
            }
        }
        changed_.notify_all();
    }

    void giveUp() {
        abandon = true;
        changed_.notify_all();
    }

    // The writer's side: the chunks of run `head` that have come, and whether that was all of
    // it. Gives nothing once the run at `head` has failed or a stop was requested.
    enum class Next { Chunks, Failed, Stopped };
    Next take(uint32_t head, std::deque<RunText>& chunks, bool& finished) {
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

    void advance(uint32_t head) {
        {
            const std::lock_guard lock(mutex_);
            pending_.erase(head);
            done_.erase(head);
            head_ = head + 1;
        }
        changed_.notify_all();
    }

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

} // namespace

SweepRunner::SweepRunner(const SimulationSetup& setup, const SimulationRun& simulation,
                         const RowFormatter& formatter, uint32_t threads)
    : setup_(setup), simulation_(simulation), formatter_(formatter),
      threads_(std::max(threads, 1u)) {
    const uint32_t runs = setup.runCount();
    const uint32_t cells = setup.cellCount();
    sharesCells_ = cells > 1 && runs < threads_;
    workers_ = std::max(1u, std::min(threads_, sharesCells_ ? cells : runs));
}

void SweepRunner::independentValues(uint32_t row, std::vector<float>& values) const {
    values.resize(setup_.independent.variables.size());
    for (std::size_t v = 0; v < values.size(); ++v) {
        const IndependentVariable& variable = setup_.independent.variables[v];
        values[v] = variable.value(variable.valueIndex(row));
    }
}

void SweepRunner::run(std::unique_ptr<ModelInstance> first, const InstanceMaker& makeInstance,
                      ResultsWriter& writer, const Announcer& announce) {
    if (setup_.rowsPerRun() == 0 || setup_.runCount() == 0)
        return;
    // Whole runs each hold the whole grid; shared-out cells hold it once between them.
    const uint64_t gridBytes = uint64_t(first->bytesPerCell()) * setup_.cellCount();
    if (gridBytes > maxStateBytes)
        throw EngineError(QStringLiteral("a model of %1 bytes a cell on %2 cells is larger than "
                                         "the engine can hold")
                              .arg(first->bytesPerCell())
                              .arg(setup_.cellCount()));
    if (!sharesCells_)
        workers_ = uint32_t(
            std::min<uint64_t>(workers_, maxStateBytes / std::max<uint64_t>(gridBytes, 1)));
    std::vector<std::unique_ptr<ModelInstance>> instances;
    instances.push_back(std::move(first));
    while (instances.size() < workers_)
        instances.push_back(makeInstance());
    if (sharesCells_)
        cellsInParts(instances, writer, announce);
    else
        runsSideBySide(instances, writer, announce);
}

void SweepRunner::runsSideBySide(std::vector<std::unique_ptr<ModelInstance>>& instances,
                                 ResultsWriter& writer, const Announcer& announce) {
    const uint32_t runs = setup_.runCount();
    const uint32_t rowsPerRun = setup_.rowsPerRun();
    // Wide enough that one slow run at the head seldom leaves the other workers waiting.
    RunHandOver handOver(8 * workers_);
    const uint32_t outputFiles = formatter_.outputFileCount();

    auto work = [&](uint32_t worker) {
        ModelInstance& instance = *instances[worker];
        std::vector<float> independent;
        for (uint32_t run = handOver.claim(); run < runs; run = handOver.claim()) {
            if (!handOver.waitForTurn(run))
                return;
            RunText text;
            text.outputs.resize(outputFiles);
            try {
                simulation_.run(
                    run, instance,
                    [&](uint32_t rowInRun, const RunState& state) {
                        const uint32_t row = run * rowsPerRun + rowInRun;
                        independentValues(row, independent);
                        formatter_.appendRow(text, row, independent, state);
                        text.rowsInRun = rowInRun + 1;
                        if (text.size() >= chunkBytes) {
                            handOver.deliver(run, std::move(text), false);
                            text = RunText();
                            text.outputs.resize(outputFiles);
                        }
                    },
                    handOver.abandon);
                text.rowsInRun = rowsPerRun;
                handOver.deliver(run, std::move(text), true);
            } catch (const RunAbandoned&) {
                return;
            } catch (const EngineError& e) {
                handOver.fail(run, e.message());
            } catch (const std::bad_alloc&) {
                handOver.fail(run, QStringLiteral("out of memory"));
            } catch (const std::exception& e) {
                handOver.fail(run, QString::fromLocal8Bit(e.what()));
            }
        }
    };

    WorkerPool pool(workers_);
    pool.start(work);
    RunHandOver::Next outcome = RunHandOver::Next::Chunks;
    try {
        // Each run is announced once, when its first lines are about to be written, however many
        // chunks it comes in.
        announce(0);
        for (uint32_t head = 0; head < runs;) {
            std::deque<RunText> chunks;
            bool finished = false;
            outcome = handOver.take(head, chunks, finished);
            if (outcome != RunHandOver::Next::Chunks)
                break;
            for (const RunText& chunk : chunks) {
                writer.write(chunk);
                if (progress_)
                    progress_(head, chunk.rowsInRun);
            }
            if (finished) {
                handOver.advance(head);
                if (++head < runs)
                    announce(head);
            }
        }
    } catch (...) {
        handOver.giveUp();
        pool.wait();
        throw;
    }
    handOver.giveUp();
    pool.wait();
    if (outcome == RunHandOver::Next::Stopped)
        throw EngineError(QStringLiteral("stopped on request"));
    if (outcome == RunHandOver::Next::Failed)
        throw EngineError(handOver.failure());
}

void SweepRunner::cellsInParts(std::vector<std::unique_ptr<ModelInstance>>& instances,
                               ResultsWriter& writer, const Announcer& announce) {
    const uint32_t cells = setup_.cellCount();
    std::vector<uint32_t> firstCell(workers_ + 1);
    for (uint32_t w = 0; w <= workers_; ++w)
        firstCell[w] = uint32_t(uint64_t(cells) * w / workers_);
    std::vector<RunState> states(workers_);
    std::vector<std::vector<QByteArray>> parts(workers_);
    std::vector<std::optional<CellFailure>> failures(workers_);
    const std::atomic<bool> never{false};
    std::vector<float> independent;

    WorkerPool pool(workers_);
    for (uint32_t run = 0; run < setup_.runCount(); ++run) {
        announce(run);
        pool.runOnAll([&](uint32_t w) {
            states[w] = simulation_.begin(run, *instances[w], firstCell[w],
                                          firstCell[w + 1] - firstCell[w]);
        });
        for (uint32_t rowInRun = 0; rowInRun < setup_.rowsPerRun(); ++rowInRun) {
            const uint32_t row = run * setup_.rowsPerRun() + rowInRun;
            pool.runOnAll([&](uint32_t w) {
                failures[w].reset();
                try {
                    simulation_.advanceTo(rowInRun, states[w], *instances[w], never);
                    if (const auto bad = formatter_.cellParts(parts[w], states[w]))
                        failures[w] = CellFailure{
                            {uint64_t(rowInRun) * setup_.reportStep, 1, bad->column, bad->cell},
                            formatter_.unwritableError(*bad, row).message()};
                } catch (const EngineError& e) {
                    failures[w] = CellFailure{
                        {states[w].nextStep, 0, 0, firstCell[w] + instances[w]->failedCell()},
                        e.message()};
                }
            });
            const CellFailure* firstFailure = nullptr;
            for (const auto& failure : failures) {
                if (failure && (!firstFailure || failure->place < firstFailure->place))
                    firstFailure = &*failure;
            }
            if (firstFailure)
                throw EngineError(firstFailure->message);
            independentValues(row, independent);
            RunText text;
            formatter_.joinParts(text, row, independent, parts);
            writer.write(text);
            if (progress_)
                progress_(run, rowInRun + 1);
        }
    }
}

} // namespace sorvane
