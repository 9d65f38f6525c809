#pragma once

#include "engine/StepTime.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace sorvane {

// Where one cell is being evaluated: the run (the combination of stepper values), the cell of
// the grid, and the cell's index in the worker's own state, which may hold only some cells.
struct CellPlace {
    uint32_t run = 0;
    uint32_t cell = 0;  // x + nx × y
    uint32_t local = 0; // index in the worker's CellBlockState
};

// A cell's values as a component reads and writes them in place during a step: input `i` is
// `values[inputs[i]]`, output `o` is `values[outputs[o]]`. A component never reads its own
// outputs (the model refuses such a cycle), so writing an output changes none of its inputs.
struct CellPorts {
    double* values = nullptr;
    const uint32_t* inputs = nullptr;
    const uint32_t* outputs = nullptr;

    double input(std::size_t i) const { return values[inputs[i]]; }
    double& output(std::size_t o) const { return values[outputs[o]]; }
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
    // True when outputs stay the same for a stretch of time while the inputs do, and
    // `heldThrough` tells how long after each evaluation.
    virtual bool outputsHoldForAWhile() const { return false; }
    // The last `StepTime::day` through which the outputs the last `evaluate` gave stay the same
    // to the bit, while the inputs stay the same and time goes forward.
    virtual double heldThrough() const { return -std::numeric_limits<double>::infinity(); }
    // Puts a cell's state to its value at the start of a run.
    virtual void start(std::span<double> /*state*/, const CellPlace& /*place*/) {}

    // Computes the outputs at `time` from the inputs, one value per port in the component's
    // port order. Raises EngineError for a value it cannot give.
    virtual void evaluate(std::span<const double> inputs, std::span<double> outputs,
                          std::span<double> state, const StepTime& time,
                          const CellPlace& place) = 0;

    // True when the evaluator can work on a cell's values in place, by `evaluateInPlace`.
    virtual bool evaluatesInPlace() const { return false; }
    // What `evaluate` does, the same numbers, reading the inputs from the cell's values and
    // writing the outputs into them: a step spares copying them in and out. Called only when
    // `evaluatesInPlace` is true.
    virtual void evaluateInPlace(const CellPorts& /*ports*/, std::span<double> /*state*/,
                                 const StepTime& /*time*/, const CellPlace& /*place*/) {}
};

} // namespace sorvane
