#pragma once

#include "document/ModelIdIndex.h"
#include "document/ModelNode.h"

#include <QString>

#include <memory>
#include <vector>

namespace sorvane {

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
        const int position = indexById_.find(ids_, id);
        return position < 0 ? nullptr : nodes_[static_cast<size_t>(position)];
    }
    bool isEmpty() const { return topLevel_.empty(); }

private:
    friend class ModelTreeBuilder;
    std::vector<std::unique_ptr<ModelNode>> unparented_; // nodes that are nobody's child
    std::vector<ModelNode*> topLevel_;
    // Every node made from an object, in file order, with its object's id.
    std::vector<ModelNode*> nodes_;
    std::vector<QString> ids_;
    ModelIdIndex indexById_; // positions in nodes_ and ids_
    ModelNode* root_ = nullptr;
};

} // namespace sorvane
