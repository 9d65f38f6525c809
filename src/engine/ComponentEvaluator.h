#pragma once

#include "engine/StepTime.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace sorvane {

// Where one cell is being evaluated: the run (the combination of stepper values), the cell of
// the grid, and the cell's index in the worker's own state, which may hold only some cells.
struct CellPlace {
    uint32_t run = 0;
    uint32_t cell = 0;  // x + nx × y
    uint32_t local = 0; // index in the worker's CellBlockState
};

// The behaviour of one component class. An evaluator is made once per worker from the
// component's definition and then evaluates every cell of every run that worker does; whatever
// a component keeps from one step to the next lives in the per-cell state it asks for (or, for
// state that is not numbers, in the evaluator keyed by the cell's local index and renewed by
// `start`), so runs stay independent of each other and of the worker that does them.
class ComponentEvaluator {
public:
    virtual ~ComponentEvaluator() = default;

    // How many numbers of per-cell state the component keeps between steps.
    virtual std::size_t stateSize() const { return 0; }
    // Bytes the evaluator itself keeps per cell, beyond `stateSize` numbers.
    virtual std::size_t extraBytesPerCell() const { return 0; }
    // True when the outputs are a function of the inputs alone: the same inputs, to the bit,
    // give the same outputs whatever the time, the cell or what was evaluated before.
    virtual bool outputsFollowInputs() const { return false; }
    // Puts a cell's state to its value at the start of a run.
    virtual void start(std::span<double> /*state*/, const CellPlace& /*place*/) {}

    // Computes the outputs at `time` from the inputs, one value per port in the component's
    // port order. Raises EngineError for a value it cannot give.
    virtual void evaluate(std::span<const double> inputs, std::span<double> outputs,
                          std::span<double> state, const StepTime& time,
                          const CellPlace& place) = 0;
};

} // namespace sorvane
