#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane {

// One node of the model tree: a component, a port, or one of a component's two group nodes
// ("inputs", "outputs"). It owns its children, in order; its parent is a plain link.
// Every node's represented object has a "name".
class ModelNode {
public:
    explicit ModelNode(QVariantMap representedObject);
    // Frees the nodes below without recursion, so a model of any depth can be released.
    ~ModelNode();
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    const QVariantMap& representedObject() const { return object_; }
    QVariantMap& representedObject() { return object_; }
    // Shorthands for the represented object's texts.
    QString name() const;
    QString className() const; // "class"; empty for a group node
    QString id() const;        // "id"; empty for a group node

    // True for a group node ("inputs" or "outputs"), which has no "class".
    bool isGroup() const;
    // True for a node of class "QXINPUT" or "QXOUTPUT".
    bool isPort() const { return isPortClass(className()); }
    static bool isPortClass(const QString& className);

    // Null for a node that is nobody's child.
    ModelNode* parentNode() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index` (0 ≤ index < childCount()).
    ModelNode* child(int index) const { return children_[static_cast<size_t>(index)].get(); }
    // This node's position among its parent's children; -1 without a parent.
    int row() const { return row_; }
    // The group child named "inputs" or "outputs"; null when there is none.
    ModelNode* group(const QString& groupName) const;

    // Room for `count` children in all, so appending them does not reallocate.
    void reserveChildren(int count) { children_.reserve(static_cast<size_t>(count)); }
    // Takes ownership of `node` (which must have no parent) and appends it.
    ModelNode* appendChild(std::unique_ptr<ModelNode> node);
    // Reorders the children with a stable sort.
    void sortChildren(const std::function<bool(const ModelNode&, const ModelNode&)>& before);

private:
    QVariantMap object_;
    ModelNode* parent_ = nullptr;
    int row_ = -1;
    std::vector<std::unique_ptr<ModelNode>> children_;
};

} // namespace sorvane
