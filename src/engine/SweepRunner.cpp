#include "engine/SweepRunner.h"

#include "common/MemoryLimits.h"
#include "engine/EngineError.h"
#include "engine/FailureMessage.h"
#include "engine/RunHandOver.h"
#include "engine/SweepPartners.h"
#include "engine/WorkerPool.h"
#include "engine/WorkerThreads.h"

#include <algorithm>
#include <atomic>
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

// About the most a number takes in a line, its tab included.
constexpr uint64_t bytesPerNumber = 14;

// The runs handed out and not yet written at most. Wide enough that one slow run at the head
// seldom leaves the other workers waiting: eight runs a worker. The runs other processes hold
// waiting for their workers (`partnerRuns`) spread the runs under way over as many again, and on
// a busy machine, where a process's workers lose their processors for a while, over more: then
// the window is wider by two times as many again, as far as the lines of those runs (about
// `runBytes` each) stay within a quarter of a gigabyte.
uint32_t windowOfRuns(uint32_t workers, uint32_t partnerWorkers, uint32_t partnerRuns,
                      uint64_t runBytes) {
    constexpr uint64_t budget = uint64_t(1) << 28;
    const uint64_t base = 8 * (uint64_t(workers) + partnerWorkers) + partnerRuns;
    const uint64_t spare =
        std::min<uint64_t>(2 * uint64_t(partnerRuns), budget / std::max<uint64_t>(runBytes, 1));
    return uint32_t(std::min<uint64_t>(base + spare, UINT32_MAX / 2));
}

} // namespace

SweepRunner::SweepRunner(const SimulationSetup& setup, const SimulationRun& simulation,
                         const RowFormatter& formatter, uint32_t threads)
    : setup_(setup), simulation_(simulation), formatter_(formatter),
      threads_(std::max(threads, 1u)) {
    const uint32_t runs = setup.runCount();
    const uint32_t cells = setup.cellCount();
    sharesCells_ = cells > 1 && runs < threads_;
    workers_ = std::max(1u, std::min(threads_, sharesCells_ ? cells : runs));
    placeCount_ = workers_;
    places_ = std::make_unique<Place[]>(placeCount_);
}

void SweepRunner::startPlace(uint32_t worker, uint32_t run) {
    places_[worker].steps.store(0, std::memory_order_relaxed);
    places_[worker].run.store(run, std::memory_order_relaxed);
}

void SweepRunner::endPlace(uint32_t worker, bool stepped) {
    // Idle first, then counted: a clock in between counts too little, never too much.
    places_[worker].run.store(Place::idle, std::memory_order_relaxed);
    if (stepped)
        runsStepped_.fetch_add(1, std::memory_order_relaxed);
}

StepsReached SweepRunner::reached() const {
    const uint64_t stepsPerRun = simulation_.stepsPerRun();
    StepsReached reached;
    reached.run = UINT32_MAX;
    uint64_t inProgress = 0;
    // Places of workers not used stay idle.
    for (uint32_t w = 0; w < placeCount_; ++w) {
        const uint32_t run = places_[w].run.load(std::memory_order_relaxed);
        if (run == Place::idle)
            continue;
        const uint64_t steps =
            std::min(places_[w].steps.load(std::memory_order_relaxed), stepsPerRun);
        inProgress += steps;
        if (run < reached.run || (run == reached.run && steps < reached.stepsInRun)) {
            reached.run = run;
            reached.stepsInRun = steps;
        }
    }
    const uint64_t done = runsStepped_.load(std::memory_order_relaxed);
    if (reached.run == UINT32_MAX) {
        reached.run = uint32_t(std::min<uint64_t>(done, setup_.runCount()));
        reached.stepsInRun = 0;
    }
    reached.steps = done * stepsPerRun + inProgress;
    return reached;
}

void SweepRunner::independentValues(uint32_t row, std::vector<float>& values) const {
    values.resize(setup_.independent.variables.size());
    for (std::size_t v = 0; v < values.size(); ++v) {
        const IndependentVariable& variable = setup_.independent.variables[v];
        values[v] = variable.value(variable.valueIndex(row));
    }
}

void SweepRunner::run(std::unique_ptr<ModelInstance> first, const InstanceMaker& makeInstance,
                      RunWriter& writer, const Announcer& announce, SweepPartners* partners) {
    if (setup_.rowsPerRun() == 0 || setup_.runCount() <= firstRun_)
        return;
    if (sharesCells_) {
        std::vector<std::unique_ptr<ModelInstance>> instances =
            makeInstances(std::move(first), makeInstance);
        cellsInParts(instances, writer, announce);
    } else {
        runsSideBySide(std::move(first), makeInstance, writer, announce, partners);
    }
}

void SweepRunner::fitWorkers(const ModelInstance& first) {
    // Whole runs each hold the whole grid; shared-out cells hold it once between them.
    const MemoryLimits limits = MemoryLimits::ofThisMachine();
    if (const auto refusal = limits.refuseGridState(first.bytesPerCell(), setup_.cellCount()))
        throw EngineError(*refusal);
    const uint64_t gridBytes = uint64_t(first.bytesPerCell()) * setup_.cellCount();
    if (!sharesCells_)
        workers_ = uint32_t(std::min<uint64_t>(workers_, limits.copiesThatFit(gridBytes)));
}

std::vector<std::unique_ptr<ModelInstance>>
SweepRunner::makeInstances(std::unique_ptr<ModelInstance> first,
                           const InstanceMaker& makeInstance) {
    fitWorkers(*first);
    // Made side by side, each on a thread of its own: one after the other they held up the
    // start of every sweep by a few milliseconds.
    std::vector<std::unique_ptr<ModelInstance>> instances(workers_);
    instances[0] = std::move(first);
    WorkerThreads makers([&](uint32_t w) { instances[w + 1] = makeInstance(); });
    makers.start(workers_ - 1);
    makers.join();
    return instances;
}

void SweepRunner::runWhole(uint32_t run, ModelInstance& instance, RunText& text,
                           const ChunkSink& sink, const std::atomic<bool>& abandon,
                           std::atomic<uint64_t>* stepsDone) const {
    const uint32_t rowsPerRun = setup_.rowsPerRun();
    const uint32_t outputFiles = formatter_.outputFileCount();
    std::vector<float> independent;
    text.clear();
    text.outputs.resize(outputFiles);
    simulation_.run(
        run, instance,
        [&](uint32_t rowInRun, const CellBlockState& state) {
            const uint32_t row = run * rowsPerRun + rowInRun;
            independentValues(row, independent);
            formatter_.appendRow(text, row, independent, state);
            text.rowsInRun = rowInRun + 1;
            if (text.size() >= chunkBytes) {
                sink(text, false);
                text.clear();
                text.outputs.resize(outputFiles);
            }
        },
        abandon, stepsDone);
    text.rowsInRun = rowsPerRun;
    sink(text, true);
    text.clear();
}

void SweepRunner::runsSideBySide(std::unique_ptr<ModelInstance> first,
                                 const InstanceMaker& makeInstance, RunWriter& writer,
                                 const Announcer& announce, SweepPartners* partners) {
    const uint32_t runs = setup_.runCount();
    const uint32_t rowsPerRun = setup_.rowsPerRun();
    fitWorkers(*first);
    const auto writeChunk = [&](uint32_t run, const RunText& chunk) {
        writer.write(chunk);
        // Chunks from other processes do not say how far their run has come; a run's end
        // always does.
        if (progress_ && chunk.rowsInRun > 0)
            progress_(run, chunk.rowsInRun);
    };
    const auto runWritten = [&](uint32_t run) {
        writer.runFinished(run);
        if (progress_)
            progress_(run, rowsPerRun);
        // Each run is announced once, as its lines start, however many chunks they come in.
        if (run + 1 < runs)
            announce(run + 1);
    };
    const uint64_t rowBytes = uint64_t(setup_.cellCount()) *
                              (setup_.independent.variables.size() + formatter_.columnCount() + 1) *
                              bytesPerNumber;
    RunHandOver handOver(windowOfRuns(workers_, partners ? partners->workers() : 0,
                                      partners ? partners->runsHeld() : 0,
                                      uint64_t(rowsPerRun) * rowBytes),
                         runs, {writeChunk, runWritten});
    handOver.startAt(firstRun_);

    // Every worker but the first makes its own instance on its own thread, as its first task:
    // the instances are made side by side while the threads start, with no round of threads
    // of their own before the sweep, and each from the heap of the thread that steps it. Each
    // worker frees its instance, too, as it runs out of runs.
    auto work = [&](uint32_t worker) {
        std::unique_ptr<ModelInstance> instance;
        try {
            instance = worker == 0 ? std::move(first) : makeInstance();
        } catch (...) {
            handOver.fail(0, failureMessage(std::current_exception()));
            return;
        }
        RunText text;
        // Does `run`; false once the sweep is given up.
        const auto doRun = [&](uint32_t run) {
            startPlace(worker, run);
            try {
                runWhole(
                    run, *instance, text,
                    [&](RunText& chunk, bool last) {
                        if (!handOver.deliver(run, chunk, last, worker))
                            throw RunAbandoned(); // another worker did it first
                    },
                    handOver.abandon, &places_[worker].steps);
            } catch (const RunAbandoned&) {
                endPlace(worker, false);
                return !handOver.abandon;
            } catch (...) {
                endPlace(worker, false);
                handOver.fail(run, failureMessage(std::current_exception()));
                return true;
            }
            endPlace(worker, true);
            return true;
        };
        for (;;) {
            // Between runs, this worker takes in what the other processes sent and grants
            // them more, if no other thread does so already.
            if (partners)
                partners->tend();
            const uint32_t run = handOver.claim();
            if (run >= runs) {
                // Every run is taken: do again one that another worker is slow with.
                const std::optional<uint32_t> backup = handOver.claimBackup();
                if (!backup || !doRun(*backup))
                    break;
                continue;
            }
            // While the window is full, do again the run that holds it up, if nobody does yet;
            // never this worker's own run, which may have come inside the window meanwhile.
            RunHandOver::Turn turn = handOver.turn(run);
            while (turn == RunHandOver::Turn::Later) {
                if (const std::optional<uint32_t> backup = handOver.claimBackup(run)) {
                    if (!doRun(*backup))
                        turn = RunHandOver::Turn::Never;
                    else
                        turn = handOver.turn(run);
                } else {
                    turn = handOver.waitForTurn(run) ? RunHandOver::Turn::Now
                                                     : RunHandOver::Turn::Never;
                }
            }
            if (turn == RunHandOver::Turn::Never || !doRun(run))
                break;
        }
    };

    announce(firstRun_);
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
    const RunHandOver::End end = handOver.wait();
    handOver.giveUp();
    if (partners)
        partners->finish();
    threads.join();
    if (end == RunHandOver::End::Stopped)
        throw EngineError(QStringLiteral("stopped on request"));
    if (end == RunHandOver::End::Failed)
        throw EngineError(handOver.failure());
}

void SweepRunner::cellsInParts(std::vector<std::unique_ptr<ModelInstance>>& instances,
                               RunWriter& writer, const Announcer& announce) {
    const uint32_t cells = setup_.cellCount();
    std::vector<uint32_t> firstCell(workers_ + 1);
    for (uint32_t w = 0; w <= workers_; ++w)
        firstCell[w] = uint32_t(uint64_t(cells) * w / workers_);
    std::vector<CellBlockState> states(workers_);
    std::vector<std::vector<QByteArray>> parts(workers_);
    std::vector<std::optional<CellFailure>> failures(workers_);
    const std::atomic<bool> never{false};
    std::vector<float> independent;

    WorkerPool pool(workers_);
    for (uint32_t run = firstRun_; run < setup_.runCount(); ++run) {
        announce(run);
        // The workers step their cells row by row together: the first tells the clock.
        startPlace(0, run);
        pool.runOnAll([&](uint32_t w) {
            states[w] = simulation_.begin(run, *instances[w], firstCell[w],
                                          firstCell[w + 1] - firstCell[w]);
        });
        for (uint32_t rowInRun = 0; rowInRun < setup_.rowsPerRun(); ++rowInRun) {
            const uint32_t row = run * setup_.rowsPerRun() + rowInRun;
            pool.runOnAll([&](uint32_t w) {
                failures[w].reset();
                try {
                    simulation_.advanceTo(rowInRun, states[w], *instances[w], never,
                                          w == 0 ? &places_[0].steps : nullptr);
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
        endPlace(0, true);
        writer.runFinished(run);
    }
}

} // namespace sorvane
