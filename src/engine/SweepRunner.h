#pragma once

#include "engine/ModelInstance.h"
#include "engine/RowFormatter.h"
#include "engine/RunWriter.h"
#include "engine/SimulationRun.h"
#include "engine/SimulationSetup.h"
#include "engine/StepsReached.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane {

class SweepPartners;

// Runs every combination of a sweep on a pool of workers and writes the rows in row order, so
// the files come out byte for byte as one worker alone would write them.
//
// With more runs than workers, or a single cell, each worker takes whole runs in turn; the
// lines of a run are handed over in chunks, and the run at the head of the file is written as
// they come, by the worker that hands them over, while later runs wait in a window of at most
// eight runs a worker (and more for the runs other processes hold waiting, within a bound on
// their lines), so memory stays bounded however long the sweep. With a grid and fewer runs
// than workers, the runs go one after the other and each worker steps its own share of the cells,
// row by row.
//
// Failures are reported as one worker alone would meet them: the first failing run, and within
// a run the first failing step and cell.
class SweepRunner {
public:
    using InstanceMaker = std::function<std::unique_ptr<ModelInstance>()>;
    using Announcer = std::function<void(uint32_t run)>;
    // Rows [0, rowsInRun) of `run` are written. Called from one thread at a time, in order, but
    // with runs side by side not always the same thread, nor the calling one.
    using Progress = std::function<void(uint32_t run, uint32_t rowsInRun)>;
    // Takes a chunk of a run's lines from `text`, the last one when `last`; may leave other
    // room in `text`, which is emptied and filled again.
    using ChunkSink = std::function<void(RunText& text, bool last)>;

    // `threads` is the most workers to use.
    SweepRunner(const SimulationSetup& setup, const SimulationRun& simulation,
                const RowFormatter& formatter, uint32_t threads);

    // Runs the sweep. `first` is a worker's instance already made; `makeInstance` makes the
    // others, on the workers' threads (so `makeInstance` must be safe to call from several
    // threads at once). `announce` is called as each run's lines start to be written, as
    // `Progress` is. `partners`, when given, are workers in other processes that take whole runs
    // too. Raises EngineError for the first failure, or when a stop was requested.
    void run(std::unique_ptr<ModelInstance> first, const InstanceMaker& makeInstance,
             RunWriter& writer, const Announcer& announce, SweepPartners* partners = nullptr);

    // One instance a worker, as many as memory allows; `first` is one already made, the others
    // are made side by side on threads of their own (so `makeInstance` must be safe to call
    // from several threads at once). Raises EngineError when not even one fits.
    std::vector<std::unique_ptr<ModelInstance>> makeInstances(std::unique_ptr<ModelInstance> first,
                                                              const InstanceMaker& makeInstance);

    // Runs combination `run` over the whole grid on `instance`, handing its lines to `sink` in
    // chunks, the last one marked. `text` is the worker's room for the lines, kept from run to
    // run so that formatting them seldom allocates; it is left empty. Raises as
    // SimulationRun::run does.
    // `stepsDone`, when given, is told the run's steps done as they are.
    void runWhole(uint32_t run, ModelInstance& instance, RunText& text, const ChunkSink& sink,
                  const std::atomic<bool>& abandon,
                  std::atomic<uint64_t>* stepsDone = nullptr) const;

    // How far this process's workers have stepped; safe to call from any thread while `run`
    // goes on. Runs done by other processes are not counted.
    StepsReached reached() const;

    // Starts the next `run` at `first`, the runs before it being written already.
    void setFirstRun(uint32_t first) { firstRun_ = first; }

    // Told after every stretch of rows written; nothing by default.
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // The number of workers `run` uses and how: `true` when the cells are shared out.
    uint32_t workers() const { return workers_; }
    bool sharesCells() const { return sharesCells_; }

    // A run's lines are handed over in chunks of about this many bytes.
    static constexpr std::size_t chunkBytes = std::size_t(1) << 18;

private:
    // Refuses a grid that does not fit in memory, and lowers the workers of whole runs to the
    // copies of it that do.
    void fitWorkers(const ModelInstance& first);
    void runsSideBySide(std::unique_ptr<ModelInstance> first, const InstanceMaker& makeInstance,
                        RunWriter& writer, const Announcer& announce, SweepPartners* partners);
    void cellsInParts(std::vector<std::unique_ptr<ModelInstance>>& instances, RunWriter& writer,
                      const Announcer& announce);
    void independentValues(uint32_t row, std::vector<float>& values) const;

    // What one worker is stepping, read by the progress clock; a cache line each, so the
    // workers' stores never contend.
    struct alignas(64) Place {
        static constexpr uint32_t idle = UINT32_MAX;
        std::atomic<uint32_t> run{idle};
        std::atomic<uint64_t> steps{0};
    };
    void startPlace(uint32_t worker, uint32_t run);
    void endPlace(uint32_t worker, bool stepped);

    const SimulationSetup& setup_;
    const SimulationRun& simulation_;
    const RowFormatter& formatter_;
    Progress progress_;
    uint32_t firstRun_ = 0;
    uint32_t threads_ = 1;
    uint32_t workers_ = 1;
    bool sharesCells_ = false;
    // One place for every worker the sweep may have; read by the clock, which therefore never
    // reads `workers_`, lowered on the sweep's thread once the memory a worker needs is known.
    std::unique_ptr<Place[]> places_;
    uint32_t placeCount_ = 0;
    std::atomic<uint64_t> runsStepped_{0};
};

} // namespace sorvane
