#pragma once

#include "engine/StepTime.h"

#include <cstddef>
#include <span>

namespace sorvane {

// The behaviour of one component class. An evaluator is made once per worker from the
// component's definition and then evaluates every cell of every run that worker does; whatever
// a component keeps from one step to the next lives in the per-cell state it asks for, never in
// the evaluator, so runs stay independent of each other.
class ComponentEvaluator {
public:
    virtual ~ComponentEvaluator() = default;

    // How many numbers of per-cell state the component keeps between steps.
    virtual std::size_t stateSize() const { return 0; }
    // Puts a cell's state to its value at the start of a run.
    virtual void start(std::span<double> /*state*/) const {}

    // Computes the outputs at `time` from the inputs, one value per port in the component's
    // port order. Raises EngineError for a value it cannot give.
    virtual void evaluate(std::span<const double> inputs, std::span<double> outputs,
                          std::span<double> state, const StepTime& time) = 0;
};

} // namespace sorvane
