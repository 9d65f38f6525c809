#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace sorvane {

// A whole text read as one finite decimal number (surrounding white space allowed).
std::optional<double> parseNumber(const QString& text);

// The number held by attribute `key`, or `fallback` when the attribute is absent or empty.
// Raises EngineError naming `owner` when the text is not a number.
double numberAttribute(const QVariantMap& attributes, const QString& key, double fallback,
                       const QString& owner);

} // namespace sorvane
