#include "document/ModelTreeBuilder.h"

#include "common/Log.h"
#include "document/ModelDocumentStream.h"
#include "document/ModelNodeObject.h"
#include "document/ModelObjectReader.h"
#include "document/ModelPaths.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>

namespace sorvane {
namespace {

const QString kName = QStringLiteral("name");
const QString kVarid = QStringLiteral("varid");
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
constexpr int kInputIndex = 5;
constexpr int kOutputIndex = 6;

bool isPortClassIndex(int classIndex) {
    return classIndex == kInputIndex || classIndex == kOutputIndex;
}

// A guess at how many objects a model document of this size holds, so that the build's tables
// are not grown again and again as a large model streams in: an object with its attributes and
// links takes a few hundred bytes of XML.
size_t expectedObjects(const QString& path) {
    constexpr qint64 kBytesPerObject = 250;
    constexpr qint64 kMostExpected = qint64(1) << 22;
    return static_cast<size_t>(std::min(QFileInfo(path).size() / kBytesPerObject, kMostExpected));
}

// Index into kModelClasses of the class `classText` names; -1 for none.
int modelClassIndex(const QString& classText) {
    for (size_t i = 0; i < kModelClasses.size(); ++i) {
        if (kModelClasses[i] == classText)
            return static_cast<int>(i);
    }
    return -1;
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
        if (handedOver_)
            return;
        // Parentless nodes first: deleting one deletes the nodes under it.
        std::vector<ModelNode*> unparented;
        for (ModelNode* node : tree_.nodes_) {
            if (!node->parentNode())
                unparented.push_back(node);
        }
        for (ModelNode* node : unparented)
            delete node;
    }

    void reserve(size_t objects) {
        tree_.nodes_.reserve(objects);
        tree_.ids_.reserve(objects);
        tree_.indexById_.reserve(objects);
        links_.reserve(objects);
        setParent_.reserve(objects);
        setTop_.reserve(objects);
    }

    // First pass, one object at a time: templates are skipped, an unknown class ends the build
    // (false, and the build takes no more objects).
    bool add(const ModelObjectPieces& pieces) {
        if (failed_)
            return false;
        if (pieces.type == QLatin1String("QXTEMPLATE"))
            return true;
        const int classIndex = modelClassIndex(pieces.type);
        if (classIndex < 0) {
            failure_ = QStringLiteral("Couldn't find class for %1").arg(pieces.type);
            failed_ = true;
            return false;
        }
        const std::uint32_t idHash = ModelIdIndex::hashOf(pieces.id);
        tree_.indexById_.prefetch(idHash); // there by the time the node is made
        Links links;
        links.classIndex = classIndex;
        const bool port = isPortClassIndex(classIndex);
        if (!port)
            componentLinks(pieces, links);
        QVariantMap object = objects_.make(pieces, port);
        const bool rootLike = classIndex == kLevelIndex && links.parent.isNull();

        const int index = static_cast<int>(tree_.nodes_.size());
        ModelNode* node = new ModelNode(std::move(object));
        tree_.nodes_.push_back(node);
        tree_.ids_.push_back(pieces.id);
        tree_.indexById_.insert(tree_.ids_, index, idHash); // a later one wins
        links_.push_back(std::move(links));
        setParent_.push_back(index);
        setTop_.push_back(index);
        if (rootLike) {
            haveRoot_ = true;
            rootId_ = pieces.id;
            tree_.root_ = node;
        }
        return true;
    }

    bool failed() const { return failed_; }

    // Second pass, once every object is made.
    ModelTreeBuild complete() {
        if (failed_)
            return failure();
        if (!haveRoot_) {
            failure_ = QStringLiteral("No root");
            return failure();
        }
        if (!linkNodes())
            return failure();
        return finish();
    }

private:
    // What linking needs of a made node: its class and, for a component, the "idrefs" texts of
    // the relationships the tree follows (null when it has no such relationship, or one without
    // "idrefs").
    struct Links {
        int classIndex = -1;
        QString parent;
        QString children;
        QString inputs;
        QString outputs;
    };

    static void componentLinks(const ModelObjectPieces& pieces, Links& links) {
        for (const ModelObjectPieces::Relationship& r : pieces.relationships) {
            QString* text = r.name == QLatin1String("parent")     ? &links.parent
                            : r.name == QLatin1String("children") ? &links.children
                            : r.name == QLatin1String("inputs")   ? &links.inputs
                            : r.name == QLatin1String("outputs")  ? &links.outputs
                                                                  : nullptr;
            if (text)
                *text = r.idrefs; // a later one wins
        }
    }

    // Calls `visit` with each id of an "idrefs" text, as splitIdrefs splits it, until it returns
    // false; false then.
    template <typename Visit> static bool forEachId(const QString& idrefs, Visit visit) {
        if (idrefs.isNull())
            return true;
        QStringView rest(idrefs);
        for (;;) {
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            if (!visit(blank < 0 ? rest : rest.left(blank)))
                return false;
            if (blank < 0)
                return true;
            rest = rest.mid(blank + 1);
        }
    }

    static int idCount(const QString& idrefs) {
        return idrefs.isNull() ? 0 : static_cast<int>(idrefs.count(QLatin1Char(' '))) + 1;
    }

    static QStringView firstId(const QString& idrefs) {
        const qsizetype blank = idrefs.indexOf(QLatin1Char(' '));
        return blank < 0 ? QStringView(idrefs) : QStringView(idrefs).left(blank);
    }

    // The made indices of the nodes the links name, in the order linkNodes meets them (-1 for an
    // id no object has). Looked up a few dozen at a time, every slot of a batch asked for before
    // the first is read, so that the look-ups wait for memory side by side.
    std::vector<int> resolveLinks() const {
        std::vector<int> resolved;
        resolved.reserve(tree_.nodes_.size());
        struct Pending {
            QStringView id;
            std::uint32_t hash;
        };
        std::array<Pending, 32> batch;
        size_t pending = 0;
        const auto lookUp = [&] {
            for (size_t i = 0; i < pending; ++i)
                resolved.push_back(tree_.indexById_.find(tree_.ids_, batch[i].id, batch[i].hash));
            pending = 0;
        };
        const auto ask = [&](QStringView id) {
            const std::uint32_t hash = ModelIdIndex::hashOf(id);
            tree_.indexById_.prefetch(hash);
            batch[pending++] = {id, hash};
            if (pending == batch.size())
                lookUp();
            return true;
        };
        for (const Links& links : links_) {
            if (isPortClassIndex(links.classIndex))
                continue;
            if (links.classIndex == kLevelIndex)
                forEachId(links.children, ask);
            forEachId(links.inputs, ask);
            forEachId(links.outputs, ask);
        }
        lookUp();
        return resolved;
    }

    bool linkNodes() {
        const std::vector<int> resolved = resolveLinks();
        const int* next = resolved.data();
        for (size_t m = 0; m < tree_.nodes_.size(); ++m) {
            ModelNode& node = *tree_.nodes_[m];
            const Links& links = links_[m];
            if (isPortClassIndex(links.classIndex))
                continue;
            if (!links.parent.isNull() && firstId(links.parent) == rootId_)
                topLevel_.push_back(&node);
            const bool level = links.classIndex == kLevelIndex;
            const QString children = level ? links.children : QString();
            node.reserveChildren(idCount(children) + 2);
            const int owner = static_cast<int>(m);
            if (!attach(node, owner, children, next))
                return false;
            ModelNode* inputs = node.appendChild(groupNode(kInputs));
            ModelNode* outputs = node.appendChild(groupNode(kOutputs));
            inputs->reserveChildren(idCount(links.inputs));
            outputs->reserveChildren(idCount(links.outputs));
            if (!attach(*inputs, owner, links.inputs, next) ||
                !attach(*outputs, owner, links.outputs, next))
                return false;
            if (outputs->childCount() > 1)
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

    // `owner` is the made index of `parent`, or of the component whose group `parent` is; `next`
    // the made index resolveLinks found for the first of the ids.
    bool attach(ModelNode& parent, int owner, const QString& idrefs, const int*& next) {
        return forEachId(idrefs, [&](QStringView id) {
            const int childIndex = *next++;
            if (childIndex < 0) {
                failure_ = QStringLiteral("Failure to find child node");
                return false;
            }
            ModelNode* child = tree_.nodes_[static_cast<size_t>(childIndex)];
            if (child->parentNode()) {
                warnings_.append(QStringLiteral("Model object %1 is listed under more than one "
                                                "parent; it stays under %2")
                                     .arg(id.toString(), pathForNode(*child->parentNode())));
                return true;
            }
            const int parentSet = setOf(owner);
            if (setTop_[static_cast<size_t>(parentSet)] == childIndex) {
                warnings_.append(QStringLiteral("Model object %1 cannot be listed under itself "
                                                "or one of its own parts; the link is ignored")
                                     .arg(id.toString()));
                return true;
            }
            setParent_[static_cast<size_t>(setOf(childIndex))] = parentSet;
            parent.appendChild(std::unique_ptr<ModelNode>(child));
            return true;
        });
    }

    ModelTreeBuild failure() {
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Failed;
        result.failure = failure_;
        result.warnings = std::move(warnings_);
        return result;
    }

    ModelTreeBuild finish() {
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Built;
        result.warnings = std::move(warnings_);
        tree_.unparented_.reserve(tree_.nodes_.size());
        for (ModelNode* node : tree_.nodes_) {
            if (!node->parentNode())
                tree_.unparented_.emplace_back(node);
        }
        tree_.topLevel_ = std::move(topLevel_);
        result.tree = std::move(tree_);
        handedOver_ = true; // the tree owns every node now
        return result;
    }

    ModelTree tree_;             // filled as the objects come; owns its nodes only once handed over
    ModelNodeObject objects_;    // makes each node's represented object
    std::vector<Links> links_;   // by made index
    std::vector<int> setParent_; // union-find links between made indices
    std::vector<int> setTop_;    // for a set's representative: the made index of its tree's top
    std::vector<ModelNode*> topLevel_;
    bool haveRoot_ = false;
    bool failed_ = false;
    bool handedOver_ = false;
    QString rootId_;
    QString failure_;
    QStringList warnings_;
};

ModelTreeBuild ModelTreeBuilder::fromModelDocument(const QString& path) {
    if (path.isEmpty())
        return {};
    {
        // The objects are built as the parser meets them: no document is held, nor freed piece by
        // piece afterwards.
        Build build;
        build.reserve(expectedObjects(path));
        switch (streamModelObjects(
            path, [&](const ModelObjectPieces& pieces) { return build.add(pieces); })) {
        case XmlStreamOutcome::Read:
            return build.complete();
        case XmlStreamOutcome::Unreadable:
            return {};
        case XmlStreamOutcome::NeedsDocument:
            break;
        }
    }
    const XmlDocument document = openModelDocument(path);
    if (!document)
        return {};
    return fromXml(document);
}

ModelTreeBuild ModelTreeBuilder::fromXml(const XmlDocument& document) {
    const auto objects = document.query(QStringLiteral("database/object"));
    ModelObjectReader reader;
    ModelObjectPieces pieces;
    Build build;
    build.reserve(objects.size());
    for (XmlDocument::Node element : objects) {
        reader.readPieces(element, pieces);
        if (!build.add(pieces))
            break;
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
