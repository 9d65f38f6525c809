#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace sorvane {

// The order in which components are evaluated within a step.
namespace EvaluationOrder {

// `dependencies[i]` lists the components whose outputs component i reads. Gives every index
// once, each after all it depends on; among components free to go, the lower index goes first,
// so the model document's order decides ties. A cycle raises EngineError naming its components
// (by `names`) in the order they depend on each other.
std::vector<std::size_t> sort(const std::vector<std::vector<std::size_t>>& dependencies,
                              const std::vector<QString>& names);

} // namespace EvaluationOrder
} // namespace sorvane
