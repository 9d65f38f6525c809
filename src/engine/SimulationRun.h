#pragma once

#include "engine/ModelInstance.h"
#include "engine/SimulationSetup.h"

#include <csignal>
#include <functional>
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

// One run of a sweep: fresh state, the stepper values of its combination in every cell, the
// initializations in their cells, then the steps, reporting every `reportStep`-th one.
class SimulationRun {
public:
    using RowSink = std::function<void(uint32_t rowInRun, const RunState& state)>;

    SimulationRun(const SimulationSetup& setup, const RunSettings& settings);

    // The stepper values of run `run` (0 ≤ run < runCount), in table order.
    std::vector<float> stepperValues(uint32_t run) const;

    // Runs combination `run` on `instance`, handing the state of each reported row to `sink`.
    // Raises EngineError when a component fails or a stop was requested.
    void run(uint32_t run, ModelInstance& instance, const RowSink& sink) const;

    // Set from a signal handler: the run in progress ends at its next step.
    static volatile std::sig_atomic_t stopRequested;

private:
    const SimulationSetup& setup_;
    const RunSettings& settings_;
};

} // namespace sorvane
