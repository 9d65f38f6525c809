#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"

#include <vector>

namespace sorvane {

// "QXINPUTSPLITTER": every output is the one input times the output's "weight" (1 when absent).
class SplitterEvaluator : public ComponentEvaluator {
public:
    explicit SplitterEvaluator(const ComponentDefinition& component);
    bool outputsFollowInputs() const override { return true; }
    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;

private:
    std::vector<double> weights_;
};

} // namespace sorvane
