#pragma once

#include "engine/ComponentDefinition.h"

#include <optional>
#include <vector>

namespace sorvane {

// The index of the port named `name` among `ports`, or nothing. Raises EngineError naming
// `component` when two ports have that name.
std::optional<std::size_t> portIndex(const std::vector<PortDefinition>& ports, const QString& name,
                                     const QString& component);

// Raises EngineError naming `component` for an output whose name is not among `known`.
void checkOutputNames(const ComponentDefinition& component, const QStringList& known);

// The whole number held by attribute `key`, from `minimum` to `maximum`; `fallback` when the
// attribute is absent or empty, and an error naming `owner` when there is no fallback.
int64_t wholeAttribute(const QVariantMap& attributes, const QString& key, int64_t minimum,
                       int64_t maximum, std::optional<int64_t> fallback, const QString& owner);

} // namespace sorvane
