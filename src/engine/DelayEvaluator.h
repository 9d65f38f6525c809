#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"

#include <optional>

namespace sorvane {

// "QXTVDD": a time-varying distributed delay of "k" stages (see DistributedDelay). Inputs
// "inflow" (per day), "delay" (the mean transit time in days) and, if present, "loss" (per
// day); outputs "outflow" ((k/DEL)·Qk, per day) and "content" (the sum of the stages). The
// outputs of a step show the state the step starts from; the step's inputs then drive the
// stages on to the next step.
class DelayEvaluator : public ComponentEvaluator {
public:
    // Raises EngineError naming the component for a missing or bad "k", a missing "inflow" or
    // "delay" input, or an output of another name.
    explicit DelayEvaluator(const ComponentDefinition& component);

    std::size_t stateSize() const override { return stages_; }
    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;
    bool evaluatesInPlace() const override { return true; }
    void evaluateInPlace(const CellPorts& ports, std::span<double> state, const StepTime& time,
                         const CellPlace& place) override;

    // More substeps than this in one step is a delay too short for the model's time step.
    static constexpr uint64_t maxSubsteps = 1000000;

private:
    // The step on `stages`, reading input `i` as `input(i)` and writing output `o` as
    // `output(o)`: every output is written before any input is read past the delay.
    template <class Input, class Output>
    void stepStages(Input input, Output output, std::span<double> stages, const StepTime& time);

    QString path_;
    std::size_t stages_ = 1;
    std::size_t inflow_ = 0;
    std::size_t delay_ = 0;
    std::optional<std::size_t> loss_;
    std::optional<std::size_t> outflowOut_;
    std::optional<std::size_t> contentOut_;
};

} // namespace sorvane
