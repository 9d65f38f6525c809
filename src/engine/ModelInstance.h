#pragma once

#include "engine/ComponentEvaluator.h"
#include "engine/EvaluatorContext.h"
#include "engine/ModelDefinition.h"
#include "engine/RunState.h"

#include <memory>
#include <vector>

namespace sorvane {

// The evaluators of one worker: made once from the model and reused for every run and cell the
// worker simulates.
class ModelInstance {
public:
    // Raises EngineError when a component cannot be evaluated (a bad formula, a bad table, a
    // file it cannot read, ...). Files are found and shared through `context`.
    ModelInstance(const ModelDefinition& model, EvaluatorContext& context);
    // Files are taken against the working folder.
    explicit ModelInstance(const ModelDefinition& model);

    // A state for run `run` over the `cells` grid cells from `firstCell` on: every slot at its
    // start value, every component's state started.
    RunState freshState(uint32_t run, uint32_t firstCell, uint32_t cells);
    RunState freshState(uint32_t cells) { return freshState(0, 0, cells); }

    // Evaluates every component once, in order, in every cell of `state`. Raises EngineError
    // when a component fails or gives a value that is not a finite number; `failedCell` then
    // tells in which local cell.
    void step(RunState& state, const StepTime& time);
    uint32_t failedCell() const { return failedCell_; }

    // Bytes a cell of this model holds while it runs.
    std::size_t bytesPerCell() const;

private:
    struct Slot {
        std::unique_ptr<ComponentEvaluator> evaluator;
        std::size_t stateOffset = 0;
    };
    void stepCell(RunState& state, uint32_t local, const StepTime& time);

    const ModelDefinition& model_;
    std::vector<Slot> evaluators_; // one per component, in evaluation order
    std::size_t stateSize_ = 0;
    std::vector<double> inputs_;
    std::vector<double> outputs_;
    uint32_t failedCell_ = 0;
};

} // namespace sorvane
