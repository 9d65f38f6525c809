#pragma once

#include "engine/ModelInstance.h"
#include "engine/SimulationSetup.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

namespace sorvane {

// Where the simulation document's settings go: the own slot of every stepper's port and of every
// initialized port.
struct RunSettings {
    struct CellValue {
        uint32_t cell = 0;
        uint32_t slot = 0;
        double value = 0;
    };
    std::vector<uint32_t> stepperSlots; // one per stepper, in table order
    std::vector<CellValue> initializations;
};

// Raised inside a run that was given up because the sweep no longer needs it; never reported.
struct RunAbandoned : std::exception {};

// One run of a sweep: fresh state, the stepper values of its combination in every cell, the
// initializations in their cells, then the steps, reporting every `reportStep`-th one. A run
// can be done whole (`run`) or row by row on a part of the grid (`begin`, `advanceTo`).
class SimulationRun {
public:
    using RowSink = std::function<void(uint32_t rowInRun, const CellBlockState& state)>;

    SimulationRun(const SimulationSetup& setup, const RunSettings& settings);

    // The stepper values of run `run` (0 ≤ run < runCount), in table order.
    std::vector<float> stepperValues(uint32_t run) const;

    // The state of run `run` before its first step, over the grid cells `firstCell` to
    // `firstCell + cells - 1`.
    CellBlockState begin(uint32_t run, ModelInstance& instance, uint32_t firstCell,
                         uint32_t cells) const;

    // Evaluates the steps up to and including the one reported as `rowInRun`. Raises
    // EngineError when a component fails or a stop was requested (the state's `nextStep` is then
    // the step that failed), and RunAbandoned as soon as `abandon` is set. `stepsDone`, when
    // given, is told the run's steps done after each one, for a clock reading from another thread.
    void advanceTo(uint32_t rowInRun, CellBlockState& state, ModelInstance& instance,
                   const std::atomic<bool>& abandon,
                   std::atomic<uint64_t>* stepsDone = nullptr) const;

    // Runs combination `run` over the whole grid on `instance`, handing the state of each
    // reported row to `sink`. Raises as `advanceTo` does.
    void run(uint32_t run, ModelInstance& instance, const RowSink& sink,
             const std::atomic<bool>& abandon, std::atomic<uint64_t>* stepsDone = nullptr) const;

    // The steps of one run: up to and including the last reported one.
    uint64_t stepsPerRun() const;

    // Set from a signal handler and read by every worker thread: every run in progress ends at
    // its next step. A lock-free atomic is both safe in a handler and free of data races.
    static std::atomic<bool> stopRequested;
    static_assert(std::atomic<bool>::is_always_lock_free);

private:
    const SimulationSetup& setup_;
    const RunSettings& settings_;
};

} // namespace sorvane
