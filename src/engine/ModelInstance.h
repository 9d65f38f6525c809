#pragma once

#include "engine/ComponentEvaluator.h"
#include "engine/ModelDefinition.h"
#include "engine/RunState.h"

#include <memory>
#include <vector>

namespace sorvane {

// The evaluators of one worker: made once from the model and reused for every run and cell the
// worker simulates.
class ModelInstance {
public:
    // Raises EngineError when a component cannot be evaluated (a bad formula, a bad table, ...).
    explicit ModelInstance(const ModelDefinition& model);

    // A state for a new run over `cells` cells: every slot at its start value, every component's
    // state started.
    RunState freshState(uint32_t cells) const;

    // Evaluates every component once, in order, in every cell. Raises EngineError when a
    // component gives a value that is not a finite number.
    void step(RunState& state, const StepTime& time);

private:
    struct Slot {
        std::unique_ptr<ComponentEvaluator> evaluator;
        std::size_t stateOffset = 0;
    };
    const ModelDefinition& model_;
    std::vector<Slot> evaluators_; // one per component, in evaluation order
    std::size_t stateSize_ = 0;
    std::vector<double> inputs_;
    std::vector<double> outputs_;
};

} // namespace sorvane
