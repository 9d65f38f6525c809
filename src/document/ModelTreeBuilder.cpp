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
const QString kVarid = QStringLiteral("varid");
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
        indexById_.reserve(static_cast<qsizetype>(objects));
        setParent_.reserve(objects);
        setTop_.reserve(objects);
    }

    // `portRelationships` is kept only by a port's node.
    void add(int classIndex, const QString& id, QVariantMap object, ObjectLinks links,
             QVariantMap portRelationships) {
        const bool rootLike = classIndex == kLevelIndex && links.parent.isEmpty();
        const int index = static_cast<int>(made_.size());
        made_.push_back(
            {new ModelNode(std::move(object)), std::move(links), std::move(portRelationships)});
        setParent_.push_back(index);
        setTop_.push_back(index);
        ModelNode* node = made_.back().node;
        byId_.insert(id, node);
        indexById_.insert(id, index);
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
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Failed;
        result.failure = failure_;
        result.warnings = std::move(warnings_);
        return result;
    }

private:
    struct Made {
        ModelNode* node;
        ObjectLinks links;
        QVariantMap portRelationships;
    };

    bool linkNodes() {
        for (size_t m = 0; m < made_.size(); ++m) {
            Made& made = made_[m];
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
            const int owner = static_cast<int>(m);
            if (!attach(node, owner, children))
                return false;
            ModelNode* inputs = node.appendChild(groupNode(kInputs));
            ModelNode* outputs = node.appendChild(groupNode(kOutputs));
            inputs->reserveChildren(static_cast<int>(inputIds.size()));
            outputs->reserveChildren(static_cast<int>(outputIds.size()));
            if (!attach(*inputs, owner, inputIds) || !attach(*outputs, owner, outputIds))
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

    // The nodes linked so far form a forest. Each tree is one set of a union-find over the made
    // nodes (a group node belongs to its component's set), and each set knows its tree's top, so
    // "is the child an ancestor of the parent" is one near-constant look-up instead of a walk up
    // the tree: the child has no parent yet, so it is the top of its own tree, and it is the
    // parent's ancestor exactly when it is the top of the parent's tree.
    int setOf(int index) {
        int rep = index;
        while (setParent_[static_cast<size_t>(rep)] != rep)
            rep = setParent_[static_cast<size_t>(rep)];
        while (setParent_[static_cast<size_t>(index)] != rep) {
            const int next = setParent_[static_cast<size_t>(index)];
            setParent_[static_cast<size_t>(index)] = rep;
            index = next;
        }
        return rep;
    }

    // `owner` is the made index of `parent`, or of the component whose group `parent` is.
    bool attach(ModelNode& parent, int owner, const QStringList& ids) {
        for (const QString& id : ids) {
            const int childIndex = indexById_.value(id, -1);
            if (childIndex < 0) {
                failure_ = QStringLiteral("Failure to find child node");
                return false;
            }
            ModelNode* child = made_[static_cast<size_t>(childIndex)].node;
            if (child->parentNode()) {
                warnings_.append(QStringLiteral("Model object %1 is listed under more than one "
                                                "parent; it stays under %2")
                                     .arg(id, pathForNode(*child->parentNode())));
                continue;
            }
            const int parentSet = setOf(owner);
            if (setTop_[static_cast<size_t>(parentSet)] == childIndex) {
                warnings_.append(QStringLiteral("Model object %1 cannot be listed under itself "
                                                "or one of its own parts; the link is ignored")
                                     .arg(id));
                continue;
            }
            setParent_[static_cast<size_t>(setOf(childIndex))] = parentSet;
            parent.appendChild(std::unique_ptr<ModelNode>(child));
        }
        return true;
    }

    ModelTreeBuild finish() {
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Built;
        result.warnings = std::move(warnings_);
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
    QHash<QString, int> indexById_;
    std::vector<int> setParent_; // union-find links between made indices
    std::vector<int> setTop_;    // for a set's representative: the made index of its tree's top
    std::vector<ModelNode*> topLevel_;
    ModelNode* root_ = nullptr;
    bool haveRoot_ = false;
    QString rootId_;
    QString failure_;
    QStringList warnings_;
};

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

void logModelTreeBuild(const ModelTreeBuild& build) {
    for (const QString& line : build.warnings)
        logLine(line);
    if (build.failed())
        logLine(build.failure);
}

ModelTreeBuild buildModelTree(const QString& path) {
    ModelTreeBuild build = ModelTreeBuilder::fromModelDocument(path);
    logModelTreeBuild(build);
    return build;
}

} // namespace sorvane
