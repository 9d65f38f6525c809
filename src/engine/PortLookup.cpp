/*
 * Looks up ports by name and reads integer attributes, raising EngineError when a name is
 * ambiguous or unknown, or a value is malformed or out of range. The functions share no state, but
 * `checkOutputNames` relies on `portIndex` to find repeated names.
 */
#include "engine/PortLookup.h"

#include "engine/EngineError.h"

#include <QStringList>

namespace sorvane {

std::optional<std::size_t> portIndex(const std::vector<PortDefinition>& ports, const QString& name,
                                     const QString& component) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].name != name)
            continue;
        if (found)
            throw EngineError(
                QStringLiteral("the component %1 has two ports named \"%2\"").arg(component, name));
        // The scan goes on after a match, since returning here would hide a second port of that
        // name.
        found = i;
    }
    return found;
}

void checkOutputNames(const ComponentDefinition& component, const QStringList& known) {
    for (const PortDefinition& output : component.outputs) {
        if (!known.contains(output.name))
            throw EngineError(QStringLiteral("%1 has an output \"%2\"; a component of class %3 "
                                             "gives %4")
                                  .arg(component.path, output.name, component.className,
                                       QLatin1Char('"') + known.join(QStringLiteral("\", \"")) +
                                           QLatin1Char('"')));
        // Called only for the error it raises on a repeated name; the index is dropped.
        portIndex(component.outputs, output.name, component.path);
    }
}

int64_t wholeAttribute(const QVariantMap& attributes, const QString& key, int64_t minimum,
                       int64_t maximum, std::optional<int64_t> fallback, const QString& owner) {
    const QString text = attributes.value(key).toString().trimmed();
    // The fallback is returned without a range check, so it may lie outside `minimum` to
    // `maximum`.
    if (text.isEmpty() && fallback)
        return *fallback;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Empty text without a fallback fails here too, and the message then leaves out the "not"
    // part. With a range of 1 to 10, both "0" and "2.5" are refused.
    if (!ok || value < minimum || value > maximum)
        throw EngineError(
            QStringLiteral("the \"%1\" of %2 must be a whole number from %3 to %4%5")
                .arg(key, owner)
                .arg(minimum)
                .arg(maximum)
                .arg(text.isEmpty() ? QString() : QStringLiteral(", not \"%1\"").arg(text)));
    return value;
}

} // namespace sorvane
