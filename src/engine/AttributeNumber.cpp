/*
 * Reads numbers from attribute texts, keeping a blank attribute, which gives the fallback, apart
 * from a malformed one, which throws.
 */
#include "engine/AttributeNumber.h"

#include "engine/EngineError.h"

#include <cmath>

namespace sorvane {

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double numberAttribute(const QVariantMap& attributes, const QString& key, double fallback,
                       const QString& owner) {
    const QString text = attributes.value(key).toString();
    if (text.trimmed().isEmpty())
        return fallback;
    if (auto value = parseNumber(text))
        return *value;
    throw EngineError(
        QStringLiteral("the \"%1\" of %2 is not a number: \"%3\"").arg(key, owner, text));
}

} // namespace sorvane
