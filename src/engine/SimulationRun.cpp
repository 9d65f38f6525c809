#include "engine/SimulationRun.h"

#include "engine/EngineError.h"

namespace sorvane {

volatile std::sig_atomic_t SimulationRun::stopRequested = 0;

SimulationRun::SimulationRun(const SimulationSetup& setup, const RunSettings& settings)
    : setup_(setup), settings_(settings) {}

std::vector<float> SimulationRun::stepperValues(uint32_t run) const {
    // The first row of a run has the day's first value, so its value indices are the run's.
    const uint32_t row = run * setup_.rowsPerRun();
    std::vector<float> values;
    for (std::size_t k = 0; k < setup_.stepperPaths.size(); ++k) {
        const IndependentVariable& stepper = setup_.independent.variables[k];
        values.push_back(stepper.value(stepper.valueIndex(row)));
    }
    return values;
}

void SimulationRun::run(uint32_t run, ModelInstance& instance, const RowSink& sink) const {
    const uint32_t rows = setup_.rowsPerRun();
    if (rows == 0)
        return;
    RunState state = instance.freshState(setup_.cellCount());
    const std::vector<float> steppers = stepperValues(run);
    for (uint32_t c = 0; c < state.cells; ++c) {
        const std::span<double> values = state.cellValues(c);
        for (std::size_t k = 0; k < steppers.size(); ++k)
            values[settings_.stepperSlots[k]] = steppers[k];
    }
    for (const RunSettings::CellValue& init : settings_.initializations)
        state.cellValues(init.cell)[init.slot] = init.value;

    const double firstDay = setup_.day().start();
    const double dt = 1.0 / setup_.stepsPerDay;
    const uint64_t lastStep = uint64_t(rows - 1) * setup_.reportStep;
    uint32_t nextRow = 0;
    for (uint64_t step = 0; step <= lastStep; ++step) {
        if (stopRequested)
            throw EngineError(QStringLiteral("stopped on request"));
        const double t = double(step) / setup_.stepsPerDay;
        instance.step(state, StepTime{firstDay + t, t, dt});
        if (step == uint64_t(nextRow) * setup_.reportStep)
            sink(nextRow++, state);
    }
}

} // namespace sorvane
