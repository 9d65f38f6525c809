#include "engine/SweepRunner.h"

#include "common/MemoryLimits.h"
#include "engine/EngineError.h"
#include "engine/RunHandOver.h"
#include "engine/SweepPartners.h"
#include "engine/WorkerPool.h"
#include "engine/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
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
                      ResultsWriter& writer, const Announcer& announce, SweepPartners* partners) {
    if (setup_.rowsPerRun() == 0 || setup_.runCount() == 0)
        return;
    std::vector<std::unique_ptr<ModelInstance>> instances =
        makeInstances(std::move(first), makeInstance);
    if (sharesCells_)
        cellsInParts(instances, writer, announce);
    else
        runsSideBySide(instances, writer, announce, partners);
}

std::vector<std::unique_ptr<ModelInstance>>
SweepRunner::makeInstances(std::unique_ptr<ModelInstance> first,
                           const InstanceMaker& makeInstance) {
    // Whole runs each hold the whole grid; shared-out cells hold it once between them.
    const MemoryLimits limits = MemoryLimits::ofThisMachine();
    if (const auto refusal = limits.refuseGridState(first->bytesPerCell(), setup_.cellCount()))
        throw EngineError(*refusal);
    const uint64_t gridBytes = uint64_t(first->bytesPerCell()) * setup_.cellCount();
    if (!sharesCells_)
        workers_ = uint32_t(std::min<uint64_t>(workers_, limits.copiesThatFit(gridBytes)));
    // Made side by side, each on a thread of its own: one after the other they held up the
    // start of every sweep by a few milliseconds.
    std::vector<std::unique_ptr<ModelInstance>> instances(workers_);
    instances[0] = std::move(first);
    WorkerThreads makers([&](uint32_t w) { instances[w + 1] = makeInstance(); });
    makers.start(workers_ - 1);
    makers.join();
    return instances;
}

void SweepRunner::runWhole(uint32_t run, ModelInstance& instance, const ChunkSink& sink,
                           const std::atomic<bool>& abandon) const {
    const uint32_t rowsPerRun = setup_.rowsPerRun();
    const uint32_t outputFiles = formatter_.outputFileCount();
    std::vector<float> independent;
    RunText text;
    text.outputs.resize(outputFiles);
    simulation_.run(
        run, instance,
        [&](uint32_t rowInRun, const RunState& state) {
            const uint32_t row = run * rowsPerRun + rowInRun;
            independentValues(row, independent);
            formatter_.appendRow(text, row, independent, state);
            text.rowsInRun = rowInRun + 1;
            if (text.size() >= chunkBytes) {
                sink(std::move(text), false);
                text = RunText();
                text.outputs.resize(outputFiles);
            }
        },
        abandon);
    text.rowsInRun = rowsPerRun;
    sink(std::move(text), true);
}

void SweepRunner::runsSideBySide(std::vector<std::unique_ptr<ModelInstance>>& instances,
                                 ResultsWriter& writer, const Announcer& announce,
                                 SweepPartners* partners) {
    const uint32_t runs = setup_.runCount();
    // Wide enough that one slow run at the head seldom leaves the other workers waiting.
    RunHandOver handOver(8 * (workers_ + (partners ? partners->workers() : 0)));

    auto work = [&](uint32_t worker) {
        ModelInstance& instance = *instances[worker];
        for (uint32_t run = handOver.claim(); run < runs; run = handOver.claim()) {
            if (!handOver.waitForTurn(run))
                return;
            try {
                runWhole(
                    run, instance,
                    [&](RunText&& text, bool last) {
                        handOver.deliver(run, std::move(text), last);
                    },
                    handOver.abandon);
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

    // Threads that end with their last run, so the end of a sweep waits for no parked thread.
    WorkerThreads threads(work);
    try {
        threads.start(workers_);
    } catch (...) {
        handOver.giveUp();
        throw; // the threads started end with `threads`
    }
    if (partners)
        partners->start(handOver, runs);
    RunHandOver::Next outcome = RunHandOver::Next::Chunks;
    try {
        // Each run is announced once, as its lines start, however many chunks they come in.
        announce(0);
        for (uint32_t head = 0; head < runs;) {
            std::deque<RunText> chunks;
            bool finished = false;
            outcome = handOver.take(head, chunks, finished);
            if (outcome != RunHandOver::Next::Chunks)
                break;
            for (const RunText& chunk : chunks) {
                writer.write(chunk);
                // Chunks from other processes do not say how far their run has come; a run's
                // end always does.
                if (progress_ && chunk.rowsInRun > 0)
                    progress_(head, chunk.rowsInRun);
            }
            if (finished && progress_)
                progress_(head, setup_.rowsPerRun());
            if (finished) {
                handOver.advance(head);
                if (++head < runs)
                    announce(head);
            }
        }
    } catch (...) {
        handOver.giveUp();
        if (partners)
            partners->finish();
        throw; // the threads end with `threads`
    }
    handOver.giveUp();
    if (partners)
        partners->finish();
    threads.join();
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
