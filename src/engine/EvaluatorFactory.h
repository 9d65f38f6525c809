#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"
#include "engine/EvaluatorContext.h"

#include <memory>

namespace sorvane {

// Which component classes the engine evaluates, and the evaluator for each.
namespace EvaluatorFactory {

// True for a class that has an evaluator ("QXLEVEL" is a container and has none).
bool evaluates(const QString& className);

// A new evaluator for the component; raises EngineError for a class without one or a component
// its class cannot work with. Files the component reads are found and shared through `context`.
std::unique_ptr<ComponentEvaluator> make(const ComponentDefinition& component,
                                         EvaluatorContext& context);

} // namespace EvaluatorFactory
} // namespace sorvane
