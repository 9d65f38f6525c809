#pragma once

#include "document/ModelNode.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace sorvane {

// An object's id as a key of the tree's index. Hashed with Qt's string hash left unseeded: the
// seeded one runs about a hundred nanoseconds a call on some machines, which for a large model's
// ids and the links naming them is a good part of its build.
struct ModelIdKey {
    QStringView id;
    friend bool operator==(ModelIdKey a, ModelIdKey b) noexcept { return a.id == b.id; }
};
inline size_t qHash(ModelIdKey key, size_t) noexcept {
    return qHash(key.id, 0);
}

// A built model tree. It owns every node made from the model document, including the root
// level (never shown) and components that hang nowhere; what the outline shows is
// `topLevelNodes()`. Nodes keep their addresses for the tree's lifetime; moving the tree moves
// ownership without moving nodes.
class ModelTree {
public:
    ModelTree() = default;
    ModelTree(ModelTree&&) noexcept = default;
    ModelTree& operator=(ModelTree&&) noexcept = default;

    // The components whose first "parent" target is the root's id, in model-document order.
    const std::vector<ModelNode*>& topLevelNodes() const { return topLevel_; }
    // The root level's node (not shown; a top-level node's parent when the root lists it among
    // its "children"); null in an empty tree.
    ModelNode* rootNode() const { return root_; }
    // The component or port node made for the object with this id (the last one made, when ids
    // repeat); null when there is none.
    ModelNode* nodeWithId(const QString& id) const {
        const auto it = indexById_.constFind(ModelIdKey{id});
        return it == indexById_.cend() ? nullptr : nodes_[static_cast<size_t>(*it)];
    }
    bool isEmpty() const { return topLevel_.empty(); }

private:
    friend class ModelTreeBuilder;
    std::vector<std::unique_ptr<ModelNode>> unparented_; // nodes that are nobody's child
    std::vector<ModelNode*> topLevel_;
    // Every node made from an object, in file order, with its object's id; the index's keys view
    // the ids kept here, so they live as long as the index.
    std::vector<ModelNode*> nodes_;
    std::vector<QString> ids_;
    QHash<ModelIdKey, int> indexById_;
    ModelNode* root_ = nullptr;
};

} // namespace sorvane
