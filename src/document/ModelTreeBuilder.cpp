#include "document/ModelTreeBuilder.h"

#include "common/Log.h"
#include "document/ModelObjectReader.h"
#include "document/ModelPaths.h"

#include <QStringList>

#include <array>

namespace sorvane {
namespace {

const QString kClass = QStringLiteral("class");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kValue = QStringLiteral("value");
const QString kVarid = QStringLiteral("varid");
const QString kAttributes = QStringLiteral("attributes");
const QString kRelationships = QStringLiteral("relationships");
const QString kInputs = QStringLiteral("inputs");
const QString kOutputs = QStringLiteral("outputs");

// The model classes the tree knows, in the order they are matched, in the upper-case form a
// model object's "class" must have.
const std::array<QString, 12> kModelClasses = {
    QStringLiteral("QXEXPRESSION"),    QStringLiteral("QXTVDD"),    QStringLiteral("QX2DTVDD"),
    QStringLiteral("QXHTL"),           QStringLiteral("QXLEVEL"),   QStringLiteral("QXINPUT"),
    QStringLiteral("QXOUTPUT"),        QStringLiteral("QXLOOKUP"),  QStringLiteral("QXFILE"),
    QStringLiteral("QXINPUTSPLITTER"), QStringLiteral("QXWEATHER"), QStringLiteral("QXRANDOM"),
};
constexpr int kLevelIndex = 4;

// Index into kModelClasses of the class `classText` names; -1 for none.
int modelClassIndex(const QString& classText) {
    for (size_t i = 0; i < kModelClasses.size(); ++i) {
        if (kModelClasses[i] == classText)
            return static_cast<int>(i);
    }
    return -1;
}

void defaultName(QVariantMap& object) {
    if (!object.contains(kName))
        object.insert(kName, object.value(kClass));
}

// Makes the dictionary the node's object: each attribute's value under the attribute's name (a
// later one wins; one without a name has no key to go under), "name" defaulting to the class,
// and no "attributes" or "relationships", which are returned.
QVariantMap reshape(ObjectDictionary& dictionary) {
    const QVariantList attributes = dictionary.take(kAttributes).toList();
    QVariantMap relationships = dictionary.take(kRelationships).toMap();
    for (const QVariant& entryValue : attributes) {
        const QVariantMap entry = entryValue.toMap();
        const auto nameIt = entry.constFind(kName);
        if (nameIt != entry.cend())
            dictionary.insert(nameIt->toString(), entry.value(kValue));
    }
    defaultName(dictionary);
    return relationships;
}

// Outputs without a "varid" go after every output that has one.
bool byVarid(const ModelNode& a, const ModelNode& b) {
    const auto ia = a.representedObject().constFind(kVarid);
    const auto ib = b.representedObject().constFind(kVarid);
    if (ia == a.representedObject().cend())
        return false;
    if (ib == b.representedObject().cend())
        return true;
    return ia->toString() < ib->toString();
}

} // namespace

// One build. Until a node hangs under a parent, the build owns it: whatever has no parent when
// the build ends is handed to the tree, or deleted when the build fails.
class ModelTreeBuilder::Build {
public:
    Build() = default;
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    ~Build() {
        // Parentless nodes first: deleting one deletes the nodes under it.
        std::vector<ModelNode*> unparented;
        for (const Made& made : made_) {
            if (!made.node->parentNode())
                unparented.push_back(made.node);
        }
        for (ModelNode* node : unparented)
            delete node;
    }

    enum class Admission { Skip, Take, Fail };

    // First pass, one object at a time: templates are skipped, unknown classes end the build.
    Admission admit(const QString& classText, int& classIndex) {
        if (classText == QLatin1String("QXTEMPLATE"))
            return Admission::Skip;
        classIndex = modelClassIndex(classText);
        if (classIndex >= 0)
            return Admission::Take;
        failure_ = QStringLiteral("Couldn't find class for %1").arg(classText);
        return Admission::Fail;
    }

    void reserve(size_t objects) {
        made_.reserve(objects);
        byId_.reserve(static_cast<qsizetype>(objects));
    }

    // `portRelationships` is kept only by a port's node.
    void add(int classIndex, const QString& id, QVariantMap object, ObjectLinks links,
             QVariantMap portRelationships) {
        const bool rootLike = classIndex == kLevelIndex && links.parent.isEmpty();
        made_.push_back(
            {new ModelNode(std::move(object)), std::move(links), std::move(portRelationships)});
        ModelNode* node = made_.back().node;
        byId_.insert(id, node);
        if (rootLike) {
            haveRoot_ = true;
            rootId_ = id;
            root_ = node;
        }
    }

    // Second pass, once every object is made.
    ModelTreeBuild complete() {
        if (!haveRoot_) {
            failure_ = QStringLiteral("No root");
            return failure();
        }
        if (!linkNodes())
            return failure();
        return finish();
    }

    ModelTreeBuild failure() {
        logLine(failure_);
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Failed;
        result.failure = failure_;
        return result;
    }

private:
    struct Made {
        ModelNode* node;
        ObjectLinks links;
        QVariantMap portRelationships;
    };

    bool linkNodes() {
        for (Made& made : made_) {
            ModelNode& node = *made.node;
            if (node.isPort()) {
                node.representedObject().insert(kRelationships, made.portRelationships);
                continue;
            }
            const QStringList& parents = made.links.parent;
            if (!parents.isEmpty() && parents.front() == rootId_)
                topLevel_.push_back(&node);
            const bool level = node.className() == QLatin1String("QXLEVEL");
            const QStringList children = level ? made.links.children : QStringList();
            const QStringList& inputIds = made.links.inputs;
            const QStringList& outputIds = made.links.outputs;
            node.reserveChildren(static_cast<int>(children.size()) + 2);
            if (!attach(node, children))
                return false;
            ModelNode* inputs = node.appendChild(groupNode(kInputs));
            ModelNode* outputs = node.appendChild(groupNode(kOutputs));
            inputs->reserveChildren(static_cast<int>(inputIds.size()));
            outputs->reserveChildren(static_cast<int>(outputIds.size()));
            if (!attach(*inputs, inputIds) || !attach(*outputs, outputIds))
                return false;
            outputs->sortChildren(byVarid);
        }
        return true;
    }

    static std::unique_ptr<ModelNode> groupNode(const QString& name) {
        // Every group of a kind shares one object until someone changes it.
        static const QVariantMap inputs{{kName, kInputs}};
        static const QVariantMap outputs{{kName, kOutputs}};
        return std::make_unique<ModelNode>(name == kInputs ? inputs : outputs);
    }

    bool attach(ModelNode& parent, const QStringList& ids) {
        for (const QString& id : ids) {
            ModelNode* child = byId_.value(id, nullptr);
            if (!child) {
                failure_ = QStringLiteral("Failure to find child node");
                return false;
            }
            if (child->parentNode()) {
                logLine(QStringLiteral("Model object %1 is listed under more than one parent; it "
                                       "stays under %2")
                            .arg(id, pathForNode(*child->parentNode())));
                continue;
            }
            if (child->isSelfOrAncestorOf(parent)) {
                logLine(QStringLiteral("Model object %1 cannot be listed under itself or one of "
                                       "its own parts; the link is ignored")
                            .arg(id));
                continue;
            }
            parent.appendChild(std::unique_ptr<ModelNode>(child));
        }
        return true;
    }

    ModelTreeBuild finish() {
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Built;
        ModelTree& tree = result.tree;
        tree.unparented_.reserve(made_.size());
        for (const Made& made : made_) {
            if (!made.node->parentNode())
                tree.unparented_.emplace_back(made.node);
        }
        made_.clear(); // the tree owns them now
        tree.topLevel_ = std::move(topLevel_);
        tree.byId_ = std::move(byId_);
        tree.root_ = root_;
        return result;
    }

    std::vector<Made> made_;
    QHash<QString, ModelNode*> byId_;
    std::vector<ModelNode*> topLevel_;
    ModelNode* root_ = nullptr;
    bool haveRoot_ = false;
    QString rootId_;
    QString failure_;
};

ModelTreeBuild
ModelTreeBuilder::nodesFromDictionaries(const std::optional<ObjectDictionaries>& objects) {
    return nodesFromDictionaries(std::optional<ObjectDictionaries>(objects));
}

ModelTreeBuild
ModelTreeBuilder::nodesFromDictionaries(std::optional<ObjectDictionaries>&& objects) {
    if (!objects)
        return {};
    ObjectDictionaries consumed = std::move(*objects);
    objects.reset();
    Build build;
    build.reserve(static_cast<size_t>(consumed.size()));
    for (ObjectDictionary& dictionary : consumed) {
        int classIndex = -1;
        switch (build.admit(dictionary.value(kClass).toString(), classIndex)) {
        case Build::Admission::Skip:
            continue;
        case Build::Admission::Fail:
            return build.failure();
        case Build::Admission::Take:
            break;
        }
        const QString id = dictionary.value(kId).toString();
        QVariantMap relationships = reshape(dictionary);
        ObjectLinks links = ObjectLinks::fromRelationships(relationships);
        // A port keeps its relationships, for the engine's wiring.
        const bool port = ModelNode::isPortClass(dictionary.value(kClass).toString());
        build.add(classIndex, id, std::move(dictionary), std::move(links),
                  port ? std::move(relationships) : QVariantMap());
    }
    return build.complete();
}

ModelTreeBuild ModelTreeBuilder::fromModelDocument(const QString& path) {
    // The document is released only after the build: freeing its many small pieces first would
    // make the build's few large allocations sweep them all up.
    const XmlDocument document = openModelDocument(path);
    if (!document)
        return {};
    return fromXml(document);
}

ModelTreeBuild ModelTreeBuilder::fromXml(const XmlDocument& document) {
    const auto objects = document.query(QStringLiteral("database/object"));
    ModelObjectReader reader;
    Build build;
    build.reserve(objects.size());
    for (XmlDocument::Node element : objects) {
        int classIndex = -1;
        const QString classText = reader.className(element);
        switch (build.admit(classText, classIndex)) {
        case Build::Admission::Skip:
            continue;
        case Build::Admission::Fail:
            return build.failure();
        case Build::Admission::Take:
            break;
        }
        const QString id = reader.id(element);
        QVariantMap object;
        object.insert(kClass, classText);
        if (!id.isNull())
            object.insert(kId, id);
        reader.flattenAttributes(element, object);
        defaultName(object);
        if (ModelNode::isPortClass(classText)) {
            QVariantMap relationships = reader.relationships(element);
            ObjectLinks links = ObjectLinks::fromRelationships(relationships);
            build.add(classIndex, id, std::move(object), std::move(links),
                      std::move(relationships));
        } else {
            build.add(classIndex, id, std::move(object), reader.links(element), QVariantMap());
        }
    }
    return build.complete();
}

} // namespace sorvane
