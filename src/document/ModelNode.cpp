/*
 * Keeps the model tree's links and order. Names, classes and ids are looked up in a node's map at
 * each call, so a change to the map shows at once. Appending and sorting keep each child's row
 * equal to its index.
 */
#include "document/ModelNode.h"

#include "document/ModelObjectKeys.h"

#include <algorithm>

namespace sorvane {

ModelNode::ModelNode(QVariantMap representedObject) : object_(std::move(representedObject)) {}

QString ModelNode::name() const {
    return object_.value(ModelObjectKeys::kName).toString();
}

QString ModelNode::className() const {
    return object_.value(ModelObjectKeys::kClass).toString();
}

QString ModelNode::id() const {
    return object_.value(ModelObjectKeys::kId).toString();
}

bool ModelNode::isGroup() const {
    // The key's presence decides, not its text: an object with an empty class is no group.
    return !object_.contains(ModelObjectKeys::kClass);
}

bool ModelNode::isPortClass(const QString& className) {
    return className == QLatin1String("QXINPUT") || className == QLatin1String("QXOUTPUT");
}

ModelNode* ModelNode::group(const QString& groupName) const {
    for (const auto& c : children_) {
        if (c->isGroup() && c->name() == groupName)
            return c.get();
    }
    return nullptr;
}

ModelNode* ModelNode::appendChild(std::unique_ptr<ModelNode> node) {
    node->parent_ = this;
    // Taken before the push, so the first child gets row 0.
    node->row_ = childCount();
    children_.push_back(std::move(node));
    return children_.back().get();
}

void ModelNode::sortChildren(
    const std::function<bool(const ModelNode&, const ModelNode&)>& before) {
    // A component's few outputs are sorted in place: a stable sort's buffer would cost more than
    // the sort of a handful.
    constexpr size_t kSortedInPlace = 16;
    if (children_.size() <= kSortedInPlace) {
        for (size_t i = 1; i < children_.size(); ++i) {
            std::unique_ptr<ModelNode> moving = std::move(children_[i]);
            size_t j = i;
            // Stops at an equal neighbour, which keeps the sort stable. From 3, 1, 2 the first
            // pass gives 1, 3, 2 and the second 1, 2, 3.
            for (; j > 0 && before(*moving, *children_[j - 1]); --j)
                children_[j] = std::move(children_[j - 1]);
            children_[j] = std::move(moving);
        }
    } else {
        std::stable_sort(children_.begin(), children_.end(),
                         [&](const auto& a, const auto& b) { return before(*a, *b); });
    }
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->row_ = static_cast<int>(i);
}

ModelNode::~ModelNode() {
    // Each node hands its children to this list before it is destroyed, so its own destructor
    // finds none and the calls nest one level deep, whatever the tree's depth.
    std::vector<std::unique_ptr<ModelNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<ModelNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

} // namespace sorvane
