#include "document/ModelTreeBuilder.h"

#include "common/Log.h"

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
const QString kTargets = QStringLiteral("targets");

// The model classes the tree knows, in the order they are matched.
const std::array<QString, 12> kModelClasses = {
    QStringLiteral("QXExpression"),    QStringLiteral("QXTVDD"),    QStringLiteral("QX2DTVDD"),
    QStringLiteral("QXHTL"),           QStringLiteral("QXLevel"),   QStringLiteral("QXInput"),
    QStringLiteral("QXOutput"),        QStringLiteral("QXLookup"),  QStringLiteral("QXFile"),
    QStringLiteral("QXInputSplitter"), QStringLiteral("QXWeather"), QStringLiteral("QXRandom"),
};

// Index into kModelClasses of the class whose upper-case form is `classText`; -1 for none.
int modelClassIndex(const QString& classText) {
    for (size_t i = 0; i < kModelClasses.size(); ++i) {
        if (kModelClasses[i].compare(classText, Qt::CaseInsensitive) == 0 &&
            kModelClasses[i].toUpper() == classText)
            return static_cast<int>(i);
    }
    return -1;
}

const int kLevelIndex = 4;

QStringList targets(const QVariantMap& relationships, const QString& name) {
    return relationships.value(name).toMap().value(kTargets).toStringList();
}

// The node's object: the dictionary without "attributes" and "relationships", each attribute's
// value under the attribute's name (a later one wins), and "name" defaulting to the class.
QVariantMap reshaped(const ObjectDictionary& dictionary) {
    QVariantMap object;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.key() != kAttributes && it.key() != kRelationships)
            object.insert(it.key(), it.value());
    }
    for (const QVariant& entryValue : dictionary.value(kAttributes).toList()) {
        const QVariantMap entry = entryValue.toMap();
        const auto nameIt = entry.constFind(kName);
        if (nameIt != entry.cend()) // an attribute without a name has no key to go under
            object.insert(nameIt->toString(), entry.value(kValue));
    }
    if (!object.contains(kName))
        object.insert(kName, object.value(kClass));
    return object;
}

struct MadeNode {
    std::unique_ptr<ModelNode> owned; // null once the node hangs under a parent
    ModelNode* node = nullptr;
    QVariantMap relationships;
};

} // namespace

class ModelTreeBuilder::Build {
public:
    ModelTreeBuild run(const ObjectDictionaries& objects) {
        if (!makeNodes(objects))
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
    bool makeNodes(const ObjectDictionaries& objects) {
        made_.reserve(static_cast<size_t>(objects.size()));
        tree_.byId_.reserve(objects.size());
        for (const ObjectDictionary& dictionary : objects) {
            const QString classText = dictionary.value(kClass).toString();
            if (classText == QLatin1String("QXTEMPLATE"))
                continue;
            const int classIndex = modelClassIndex(classText);
            if (classIndex < 0) {
                failure_ = QStringLiteral("Couldn't find class for %1").arg(classText);
                return false;
            }
            MadeNode made;
            made.relationships = dictionary.value(kRelationships).toMap();
            made.owned = std::make_unique<ModelNode>(reshaped(dictionary));
            made.node = made.owned.get();
            const QString id = dictionary.value(kId).toString();
            tree_.byId_.insert(id, made.node);
            indexOf_.insert(made.node, made_.size());
            if (classIndex == kLevelIndex &&
                targets(made.relationships, QStringLiteral("parent")).isEmpty()) {
                haveRoot_ = true;
                rootId_ = id;
                tree_.root_ = made.node;
            }
            made_.push_back(std::move(made));
        }
        return true;
    }

    bool linkNodes() {
        const QString parentKey = QStringLiteral("parent");
        for (MadeNode& made : made_) {
            ModelNode& node = *made.node;
            if (node.isPort()) {
                node.representedObject().insert(kRelationships, made.relationships);
                continue;
            }
            const QStringList parents = targets(made.relationships, parentKey);
            if (!parents.isEmpty() && parents.front() == rootId_)
                tree_.topLevel_.push_back(&node);
            if (node.className() == QLatin1String("QXLEVEL") &&
                !attach(node, targets(made.relationships, QStringLiteral("children"))))
                return false;
            ModelNode* inputs = node.appendChild(groupNode(QStringLiteral("inputs")));
            ModelNode* outputs = node.appendChild(groupNode(QStringLiteral("outputs")));
            if (!attach(*inputs, targets(made.relationships, QStringLiteral("inputs"))) ||
                !attach(*outputs, targets(made.relationships, QStringLiteral("outputs"))))
                return false;
            outputs->sortChildren(byVarid);
        }
        return true;
    }

    static std::unique_ptr<ModelNode> groupNode(const QString& name) {
        return std::make_unique<ModelNode>(QVariantMap{{kName, name}});
    }

    // Outputs without a "varid" go after every output that has one.
    static bool byVarid(const ModelNode& a, const ModelNode& b) {
        const auto ia = a.representedObject().constFind(kVarid);
        const auto ib = b.representedObject().constFind(kVarid);
        const auto end = a.representedObject().cend();
        const auto endB = b.representedObject().cend();
        if (ia == end)
            return false;
        if (ib == endB)
            return true;
        return ia->toString().compare(ib->toString()) < 0;
    }

    bool attach(ModelNode& parent, const QStringList& ids) {
        for (const QString& id : ids) {
            ModelNode* child = tree_.byId_.value(id, nullptr);
            if (!child) {
                failure_ = QStringLiteral("Failure to find child node");
                return false;
            }
            MadeNode& made = made_[indexOf_.value(child)];
            if (!made.owned) {
                logLine(QStringLiteral("Model object %1 is listed under more than one parent; it "
                                       "stays under %2")
                            .arg(id, pathOf(*child->parentNode())));
                continue;
            }
            if (child->isSelfOrAncestorOf(parent)) {
                logLine(QStringLiteral("Model object %1 cannot be listed under itself or one of "
                                       "its own parts; the link is ignored")
                            .arg(id));
                continue;
            }
            parent.appendChild(std::move(made.owned));
        }
        return true;
    }

    static QString pathOf(const ModelNode& node) {
        QStringList names;
        for (const ModelNode* n = &node; n; n = n->parentNode())
            names.prepend(n->name());
        return names.join(QLatin1Char('/'));
    }

    ModelTreeBuild failure() {
        logLine(failure_);
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Failed;
        result.failure = failure_;
        return result;
    }

    ModelTreeBuild finish() {
        for (MadeNode& made : made_) {
            if (made.owned)
                tree_.unparented_.push_back(std::move(made.owned));
        }
        ModelTreeBuild result;
        result.outcome = ModelTreeBuild::Outcome::Built;
        result.tree = std::move(tree_);
        return result;
    }

    ModelTree tree_;
    std::vector<MadeNode> made_;
    QHash<const ModelNode*, size_t> indexOf_;
    bool haveRoot_ = false;
    QString rootId_;
    QString failure_;
};

ModelTreeBuild
ModelTreeBuilder::nodesFromDictionaries(const std::optional<ObjectDictionaries>& objects) {
    if (!objects)
        return {};
    return Build().run(*objects);
}

ModelTreeBuild buildModelTree(const QString& path) {
    return nodesFromDictionaries(dictionariesFromModelDocument(path));
}

} // namespace sorvane
