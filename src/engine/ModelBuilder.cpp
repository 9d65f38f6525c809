#include "engine/ModelBuilder.h"

#include "document/ModelPaths.h"
#include "engine/AttributeNumber.h"
#include "engine/EngineError.h"
#include "engine/EvaluationOrder.h"
#include "engine/EvaluatorFactory.h"

#include <QStringList>

#include <optional>

namespace sorvane::ModelBuilder {
namespace {

const QString kInput = QStringLiteral("QXINPUT");
const QString kOutput = QStringLiteral("QXOUTPUT");
const QString kLevel = QStringLiteral("QXLEVEL");
const QString kTemplate = QStringLiteral("QXTEMPLATE");

QString objectText(const ObjectDictionary& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

// The name by which messages refer to a port.
QString describePort(const ModelNode& port) {
    const QString path = portPathForNode(port);
    return path.isEmpty() ? QStringLiteral("the port \"%1\" (id %2)").arg(port.name(), port.id())
                          : path;
}

QString describeComponent(const ModelNode& component) {
    const QString path = pathForNode(component);
    return path.isEmpty() ? QStringLiteral("\"%1\" (id %2)").arg(component.name(), component.id())
                          : QStringLiteral("/") + path;
}

// The first id of a port's "source" relationship, or nothing when it has none.
std::optional<QString> sourceOf(const ModelNode& port) {
    const QVariantMap relationships =
        port.representedObject().value(QStringLiteral("relationships")).toMap();
    const QStringList targets = relationships.value(QStringLiteral("source"))
                                    .toMap()
                                    .value(QStringLiteral("targets"))
                                    .toStringList();
    if (targets.isEmpty() || targets.front().isEmpty())
        return std::nullopt;
    return targets.front();
}

// The ports a component lists in one of its groups; anything else listed there is refused.
std::vector<const ModelNode*> groupChildren(const ModelNode& component, const char* group) {
    std::vector<const ModelNode*> ports;
    if (const ModelNode* g = component.group(QLatin1String(group))) {
        for (int i = 0; i < g->childCount(); ++i) {
            const ModelNode* port = g->child(i);
            if (!port->isPort())
                throw EngineError(QStringLiteral("%1 lists \"%2\" (id %3) among its %4, which "
                                                 "is not a port")
                                      .arg(describeComponent(component), port->name(), port->id(),
                                           QLatin1String(group)));
            ports.push_back(port);
        }
    }
    return ports;
}

// Follows the wiring of every port to the slot that holds its value.
class WiringResolver {
public:
    WiringResolver(const ModelTree& tree, const QHash<QString, uint32_t>& ownSlots,
                   const QSet<QString>& endpoints)
        : tree_(tree), ownSlots_(ownSlots), endpoints_(endpoints) {}

    uint32_t valueSlot(const ModelNode& port) {
        if (auto done = resolved_.find(port.id()); done != resolved_.end())
            return *done;
        if (onPath_.contains(port.id()))
            throw EngineError(QStringLiteral("the ports %1 take their values from each other in "
                                             "a loop")
                                  .arg(loopText(port)));
        uint32_t slot = ownSlots_.value(port.id());
        const std::optional<QString> source = sourceOf(port);
        if (!endpoints_.contains(port.id()) && source) {
            const ModelNode* from = tree_.nodeWithId(*source);
            if (!from || !from->isPort() || !ownSlots_.contains(from->id()))
                throw EngineError(QStringLiteral("%1 takes its value from \"%2\", which is not a "
                                                 "port of the model")
                                      .arg(describePort(port), *source));
            onPath_.append(port.id());
            slot = valueSlot(*from);
            onPath_.removeLast();
        }
        resolved_.insert(port.id(), slot);
        return slot;
    }

private:
    QString loopText(const ModelNode& repeated) const {
        QStringList names;
        for (qsizetype i = onPath_.indexOf(repeated.id()); i < onPath_.size(); ++i)
            names << describePort(*tree_.nodeWithId(onPath_[i]));
        names << describePort(repeated);
        return names.join(QStringLiteral(" -> "));
    }

    const ModelTree& tree_;
    const QHash<QString, uint32_t>& ownSlots_;
    const QSet<QString>& endpoints_; // computed outputs and ports the document sets
    QHash<QString, uint32_t> resolved_;
    QStringList onPath_;
};

} // namespace

void checkClasses(const ObjectDictionaries& objects) {
    static const QStringList known{QStringLiteral("QXEXPRESSION"),
                                   QStringLiteral("QXTVDD"),
                                   QStringLiteral("QX2DTVDD"),
                                   QStringLiteral("QXHTL"),
                                   kLevel,
                                   kInput,
                                   kOutput,
                                   QStringLiteral("QXLOOKUP"),
                                   QStringLiteral("QXFILE"),
                                   QStringLiteral("QXINPUTSPLITTER"),
                                   QStringLiteral("QXWEATHER"),
                                   QStringLiteral("QXRANDOM"),
                                   kTemplate};
    for (const ObjectDictionary& object : objects) {
        const QString className = objectText(object, "class");
        if (!known.contains(className))
            throw EngineError(QStringLiteral("the model has an object of class %1 (id %2), "
                                             "which is not a class of model documents")
                                  .arg(className, objectText(object, "id")));
    }
}

ModelDefinition build(const ObjectDictionaries& objects, const ModelTree& tree,
                      const QSet<QString>& setPortIds) {
    ModelDefinition model;
    std::vector<const ModelNode*> ports;
    std::vector<const ModelNode*> components;
    for (const ObjectDictionary& object : objects) {
        const QString className = objectText(object, "class");
        const ModelNode* node = tree.nodeWithId(objectText(object, "id"));
        if (className == kTemplate || !node)
            continue;
        if (node->isPort()) {
            if (!model.ownSlots.contains(node->id())) {
                model.ownSlots.insert(node->id(), static_cast<uint32_t>(ports.size()));
                ports.push_back(node);
            }
        } else if (className != kLevel) {
            if (!EvaluatorFactory::evaluates(className))
                throw EngineError(QStringLiteral("the engine cannot evaluate components of "
                                                 "class %1 (%2)")
                                      .arg(className, describeComponent(*node)));
            components.push_back(node);
        }
    }
    model.slotCount = static_cast<uint32_t>(ports.size());

    // Which component computes each slot, if any.
    std::vector<int> computedBy(ports.size(), -1);
    QSet<QString> endpoints = setPortIds;
    for (std::size_t c = 0; c < components.size(); ++c) {
        for (const ModelNode* output : groupChildren(*components[c], "outputs")) {
            computedBy[model.ownSlots.value(output->id())] = static_cast<int>(c);
            endpoints.insert(output->id());
        }
    }

    model.startValues.assign(ports.size(), 0.0);
    WiringResolver wiring(tree, model.ownSlots, endpoints);
    for (const ModelNode* port : ports) {
        const uint32_t own = model.ownSlots.value(port->id());
        if (computedBy[own] < 0)
            model.startValues[own] = numberAttribute(
                port->representedObject(), QStringLiteral("value"), 0.0, describePort(*port));
        model.valueSlots.insert(port->id(), wiring.valueSlot(*port));
    }

    std::vector<ComponentDefinition> definitions;
    std::vector<std::vector<std::size_t>> dependencies(components.size());
    std::vector<QString> names;
    for (std::size_t c = 0; c < components.size(); ++c) {
        const ModelNode& node = *components[c];
        ComponentDefinition definition{
            node.id(), node.className(), describeComponent(node), node.representedObject(), {}, {}};
        auto portDefinition = [&](const ModelNode* port, uint32_t slot) {
            return PortDefinition{port->id(), port->name(), describePort(*port),
                                  port->representedObject(), slot};
        };
        for (const ModelNode* input : groupChildren(node, "inputs")) {
            const uint32_t slot = model.valueSlots.value(input->id());
            definition.inputs.push_back(portDefinition(input, slot));
            if (computedBy[slot] >= 0)
                dependencies[c].push_back(static_cast<std::size_t>(computedBy[slot]));
        }
        for (const ModelNode* output : groupChildren(node, "outputs"))
            definition.outputs.push_back(
                portDefinition(output, model.ownSlots.value(output->id())));
        names.push_back(definition.path);
        definitions.push_back(std::move(definition));
    }
    for (std::size_t c : EvaluationOrder::sort(dependencies, names))
        model.components.push_back(std::move(definitions[c]));
    return model;
}

} // namespace sorvane::ModelBuilder
