#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"
#include "engine/LookupTable.h"

namespace sorvane {

// "QXLOOKUP": its one input is looked up in the component's "table"; every output gives the
// value found.
class LookupEvaluator : public ComponentEvaluator {
public:
    explicit LookupEvaluator(const ComponentDefinition& component);
    bool outputsFollowInputs() const override { return true; }
    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;

private:
    LookupTable table_;
};

} // namespace sorvane
