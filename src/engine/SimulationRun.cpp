/*
 * Steps one combination of a sweep on a model instance. A fresh state takes the stepper values,
 * then the initializations, and is carried by the steps from one reported row to the next. `run`
 * does this for the whole grid, while a caller that splits the grid calls `begin` for its block
 * and then `advanceTo` row by row.
 */
#include "engine/SimulationRun.h"

#include "engine/EngineError.h"

namespace sorvane {

std::atomic<bool> SimulationRun::stopRequested{false};

// Both are kept by reference, so they must outlive this object.
SimulationRun::SimulationRun(const SimulationSetup& setup, const RunSettings& settings)
    : setup_(setup), settings_(settings) {}

std::vector<float> SimulationRun::stepperValues(uint32_t run) const {
    // The first row of a run has the day's first value, so its value indices are the run's.
    const uint32_t row = run * setup_.rowsPerRun();
    std::vector<float> values;
    // The day stands last in `variables`; counting by `stepperPaths` leaves it out.
    for (std::size_t k = 0; k < setup_.stepperPaths.size(); ++k) {
        const IndependentVariable& stepper = setup_.independent.variables[k];
        values.push_back(stepper.value(stepper.valueIndex(row)));
    }
    return values;
}

CellBlockState SimulationRun::begin(uint32_t run, ModelInstance& instance, uint32_t firstCell,
                                    uint32_t cells) const {
    CellBlockState state = instance.freshState(run, firstCell, cells);
    const std::vector<float> steppers = stepperValues(run);
    for (uint32_t c = 0; c < state.cells; ++c) {
        const std::span<double> values = state.cellValues(c);
        for (std::size_t k = 0; k < steppers.size(); ++k)
            values[settings_.stepperSlots[k]] = steppers[k];
    }
    // Set after the steppers, so an initialization of the same slot wins in its cell.
    for (const RunSettings::CellValue& init : settings_.initializations) {
        // The first test keeps the unsigned difference from wrapping. In a block of 3 cells from
        // cell 4, grid cell 6 is local cell 2.
        if (init.cell >= firstCell && init.cell - firstCell < cells)
            state.cellValues(init.cell - firstCell)[init.slot] = init.value;
    }
    return state;
}

uint64_t SimulationRun::stepsPerRun() const {
    const uint32_t rows = setup_.rowsPerRun();
    // Row 0 is reported at step 0, so 5 rows with a `reportStep` of 10 end at step 40, after 41
    // steps. Without the test for no rows, `rows - 1` would wrap.
    return rows == 0 ? 0 : uint64_t(rows - 1) * setup_.reportStep + 1;
}

void SimulationRun::advanceTo(uint32_t rowInRun, CellBlockState& state, ModelInstance& instance,
                              const std::atomic<bool>& abandon,
                              std::atomic<uint64_t>* stepsDone) const {
    StepStretch stretch;
    stretch.last = uint64_t(rowInRun) * setup_.reportStep;
    stretch.firstDay = setup_.day().start();
    stretch.stepsPerDay = setup_.stepsPerDay;
    stretch.dt = 1.0 / setup_.stepsPerDay;
    stretch.stop = &stopRequested;
    stretch.abandon = &abandon;
    stretch.stepsDone = stepsDone;
    // Both early ends leave by an exception, so `run` hands no half-stepped row to its sink.
    switch (instance.stepThrough(state, stretch)) {
    case StepStretch::End::Stopped:
        throw EngineError(QStringLiteral("stopped on request"));
    case StepStretch::End::Abandoned:
        throw RunAbandoned();
    case StepStretch::End::Done:
        break;
    }
}

void SimulationRun::run(uint32_t run, ModelInstance& instance, const RowSink& sink,
                        const std::atomic<bool>& abandon, std::atomic<uint64_t>* stepsDone) const {
    CellBlockState state = begin(run, instance, 0, setup_.cellCount());
    for (uint32_t row = 0; row < setup_.rowsPerRun(); ++row) {
        advanceTo(row, state, instance, abandon, stepsDone);
        sink(row, state);
    }
}

} // namespace sorvane
