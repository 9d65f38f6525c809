#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <vector>

namespace sorvane {

// One port of a component as the engine uses it.
struct PortDefinition {
    QString id;
    QString name;
    QString path;           // the port path, or a description when the port hangs nowhere
    QVariantMap attributes; // the port's own attributes ("value", "expression", "weight", ...)
    // Inputs: the slot their value is read from (the end of their wiring). Outputs: the slot the
    // component writes.
    uint32_t slot = 0;
};

// One evaluated component of the flattened model: what its class needs to build an evaluator.
struct ComponentDefinition {
    QString id;
    QString className;
    QString path;           // the component's node path, for messages
    QVariantMap attributes; // the component's own attributes ("table", ...)
    std::vector<PortDefinition> inputs;
    std::vector<PortDefinition> outputs;
};

} // namespace sorvane
