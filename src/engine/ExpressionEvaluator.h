#pragma once

#include "engine/ClockComparisons.h"
#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"
#include "engine/FormulaProgram.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace mu {
class Parser;
}

namespace sorvane {

// "QXEXPRESSION": every output's "expression" is a formula over the component's input names and
// `day`, `t` and `dt`. Each formula is compiled once, with its variables bound once to numbers
// this evaluator owns; evaluating copies the inputs in and runs the compiled formulas.
class ExpressionEvaluator : public ComponentEvaluator {
public:
    // Raises EngineError naming the output for a missing or bad formula, and the component for
    // input names that clash.
    explicit ExpressionEvaluator(const ComponentDefinition& component);
    ~ExpressionEvaluator() override;
    ExpressionEvaluator(const ExpressionEvaluator&) = delete;
    ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;

    // True unless a formula reads `day` or `t` (`dt` is the same in every step).
    bool outputsFollowInputs() const override { return !readsTheClock_; }
    // True when the formulas read the clock only as `day` compared with numbers: the outputs
    // then hold until the day reaches the next of those numbers.
    bool outputsHoldForAWhile() const override { return holdsForAWhile_; }
    double heldThrough() const override { return heldThrough_; }
    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;
    bool evaluatesInPlace() const override { return true; }
    void evaluateInPlace(const CellPorts& ports, std::span<double> state, const StepTime& time,
                         const CellPlace& place) override;

private:
    // Binds the step's time for the formulas, and works out how long their outputs then hold.
    void setClock(const StepTime& time);
    // Runs every formula on the bound numbers, handing each result to `put(i, value)`.
    template <class Put> void runFormulas(const StepTime& time, Put put);

    // Bound by address into every parser: never resized after construction.
    std::vector<double> inputValues_;
    double day_ = 0;
    double t_ = 0;
    double dt_ = 0;
    std::vector<std::unique_ptr<mu::Parser>> formulas_;
    // Each formula's own program where it has one; muparser evaluates the others.
    std::vector<std::optional<FormulaProgram>> programs_;
    // Every formula's program, when each has one: the usual case, run without asking.
    std::vector<const FormulaProgram*> allPrograms_;
    std::vector<QString> outputPaths_;
    bool readsTheClock_ = false;
    bool holdsForAWhile_ = false;
    ClockComparisons dayComparisons_; // every formula's, when `holdsForAWhile_`
    double heldThrough_ = -std::numeric_limits<double>::infinity();
};

} // namespace sorvane
