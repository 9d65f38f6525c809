/*
 * Splits one input over the outputs by weights read once, at construction, so that a step only
 * multiplies.
 */
#include "engine/SplitterEvaluator.h"

#include "engine/AttributeNumber.h"
#include "engine/EngineError.h"

namespace sorvane {

SplitterEvaluator::SplitterEvaluator(const ComponentDefinition& component) {
    // `evaluate` reads `inputs[0]` alone, so any other number of inputs is refused here.
    if (component.inputs.size() != 1)
        throw EngineError(QStringLiteral("the splitter %1 needs exactly one input; it has %2")
                              .arg(component.path)
                              .arg(component.inputs.size()));
    // Kept in the order of the outputs, so `weights_[i]` belongs to `outputs[i]`.
    for (const PortDefinition& output : component.outputs)
        weights_.push_back(
            numberAttribute(output.attributes, QStringLiteral("weight"), 1.0, output.path));
}

void SplitterEvaluator::evaluate(std::span<const double> inputs, std::span<double> outputs,
                                 std::span<double>, const StepTime&, const CellPlace&) {
    // The weights are used as given, not scaled to add up to 1: an input of 8 with weights 0.25
    // and 1 gives 2 and 8.
    for (std::size_t i = 0; i < weights_.size(); ++i)
        outputs[i] = inputs[0] * weights_[i];
}

} // namespace sorvane
