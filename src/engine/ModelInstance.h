#pragma once

#include "engine/CellBlockState.h"
#include "engine/ComponentEvaluator.h"
#include "engine/EvaluatorContext.h"
#include "engine/ModelDefinition.h"

#include <atomic>
#include <memory>
#include <vector>

namespace sorvane {

// A stretch of steps of one run: the clock, and what may end it before a step.
struct StepStretch {
    uint64_t last = 0; // the last step to evaluate
    double firstDay = 0;
    double stepsPerDay = 1;
    double dt = 1;
    const std::atomic<bool>* stop = nullptr;    // the whole engine is to stop
    const std::atomic<bool>* abandon = nullptr; // this run is not needed any more
    std::atomic<uint64_t>* stepsDone = nullptr; // told the run's steps done, when given
    enum class End { Done, Stopped, Abandoned };
};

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
    CellBlockState freshState(uint32_t run, uint32_t firstCell, uint32_t cells);
    CellBlockState freshState(uint32_t cells) { return freshState(0, 0, cells); }

    // Evaluates every component once, in order, in every cell of `state`. Raises EngineError
    // when a component fails or gives a value that is not a finite number; `failedCell` then
    // tells in which local cell.
    //
    // A component whose outputs follow from its inputs alone is not evaluated again while its
    // inputs in a cell are the same, to the bit, as when it was last evaluated there: its
    // output slots still hold what it gave then, since nothing else writes them. Most inputs
    // hold still for many steps (a swept setting for a whole run, a daily value for a day's
    // steps), so this spares most of such components' work. A component whose outputs hold for
    // a while (a day's weather, a formula that compares the day with numbers) is spared in the
    // same way until that while is over.
    //
    // Inputs change only when the component that computes them gives another value, to the bit:
    // such a component marks its spared readers in the cell as due, and a step looks at nothing
    // else to spare them. A spared component that reads only settings, or only components like
    // it, is due in the first step of a run (the state's `nextStep` 0) and never again: the
    // steps after it do not look at it at all.
    void step(CellBlockState& state, const StepTime& time);

    // Evaluates the steps from the state's `nextStep` through `stretch.last`, step by step as
    // `step` does, each at the time `nextStep / stepsPerDay` days from the first day. Before
    // every step it looks at `stop` and then `abandon`, and ends there when one is set. Raises
    // as `step` does, with `nextStep` the step that failed.
    StepStretch::End stepThrough(CellBlockState& state, const StepStretch& stretch);
    uint32_t failedCell() const { return failedCell_; }

    // Bytes a cell of this model holds while it runs.
    std::size_t bytesPerCell() const;

private:
    // A component as a step sees it: its evaluator, where its state lies in a cell's state, and
    // where its ports lie in the flat lists of input and output slots, so that a step reads
    // nothing but small arrays. A component that is spared keeps, from `memoryOffset` in a
    // cell's state, whether it is due (1 at the start of a run, and whenever an input changed)
    // and, when its outputs hold for a while, the last day they hold through. A component with
    // spared readers lists where their flags lie, from `firstReader` in `readerFlags_`.
    struct Slot {
        ComponentEvaluator* evaluator = nullptr; // owned by `owned_`
        std::size_t stateOffset = 0;
        std::size_t stateSize = 0;
        bool inPlace = false;
        bool spared = false;
        bool holdsForAWhile = false;
        std::size_t memoryOffset = 0;
        uint32_t firstInput = 0;
        uint32_t inputCount = 0;
        uint32_t firstOutput = 0;
        uint32_t outputCount = 0;
        uint32_t firstReader = 0;
        uint32_t readerCount = 0;
        // The same places as pointers into the lists, set once they are complete: a step then
        // keeps no list's start at hand across an evaluator's call.
        const uint32_t* inputSlots = nullptr;
        const uint32_t* outputSlots = nullptr;
        const uint32_t* readerFlags = nullptr;
        uint32_t index = 0; // in evaluation order
    };
    // Where one cell's numbers lie in a state: the same for every step of a stretch.
    struct CellView {
        double* values = nullptr;
        double* cellState = nullptr;
        CellPlace place;
    };
    CellView viewOf(CellBlockState& state, uint32_t local) const;
    // Inlined into `step` and `stepThrough`: a call for every cell and step cost more than a
    // small model's step.
    [[gnu::always_inline]] inline void stepCells(CellBlockState& state, const StepTime& time);
    [[gnu::always_inline]] inline void stepCell(const CellView& cell, const StepTime& time,
                                                const std::vector<Slot>& components);
    template <class StepAll>
    [[gnu::always_inline]] inline StepStretch::End
    stepsOfStretch(CellBlockState& state, const StepStretch& stretch, StepAll stepAll);
    [[noreturn]] void notFinite(std::size_t component, std::size_t output, double value,
                                const StepTime& time) const;

    const ModelDefinition& model_;
    std::vector<std::unique_ptr<ComponentEvaluator>> owned_;
    std::vector<Slot> evaluators_; // one per component, in evaluation order
    // The same without those that settle in a run's first step, for the steps after it.
    std::vector<Slot> unsettled_;
    std::vector<uint32_t> inputSlots_;
    std::vector<uint32_t> outputSlots_;
    std::vector<uint32_t> readerFlags_; // offsets in a cell's state
    std::size_t stateSize_ = 0;
    std::vector<double> inputs_;
    std::vector<double> outputs_;
    uint32_t failedCell_ = 0;
};

} // namespace sorvane
