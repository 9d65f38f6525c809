/*
 * Answers a component's single input from a table parsed once at construction, so a malformed
 * table or a wrong input count raises EngineError before any evaluation.
 */
#include "engine/LookupEvaluator.h"

#include "engine/EngineError.h"

#include <algorithm>

namespace sorvane {

LookupEvaluator::LookupEvaluator(const ComponentDefinition& component)
    : table_(LookupTable::fromText(component.attributes.value(QStringLiteral("table")).toString(),
                                   component.path)) {
    // `evaluate` reads `inputs[0]` without a check of its own and relies on this one.
    if (component.inputs.size() != 1)
        throw EngineError(QStringLiteral("the lookup %1 needs exactly one input; it has %2")
                              .arg(component.path)
                              .arg(component.inputs.size()));
}

void LookupEvaluator::evaluate(std::span<const double> inputs, std::span<double> outputs,
                               std::span<double>, const StepTime&, const CellPlace&) {
    std::fill(outputs.begin(), outputs.end(), table_.valueAt(inputs[0]));
}

} // namespace sorvane
