#pragma once

#include "document/ModelTree.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace sorvane {

// The model outline's item model over a built model tree: each node's "name", and its class in
// a second column. Only ports can be dragged, as a copy of their port path.
class OutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit OutlineModel(QObject* parent = nullptr);
    ~OutlineModel() override;

    // Shows `tree` (an empty tree gives an empty outline).
    void setContent(ModelTree tree);
    const ModelTree& content() const { return tree_; }
    // How many levels of items the outline has (0 when empty, 1 with top-level items alone).
    int depth() const { return depth_; }
    // The node an index shows; null for an invalid index.
    ModelNode* nodeForIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The drag of the first of the dragged nodes, when it is a port; otherwise nothing.
    static std::unique_ptr<QMimeData> writeItems(const QList<const ModelNode*>& items);

private:
    // One place in the outline; a node shown twice has two items, so parents stay unambiguous.
    // The model owns every item in one flat list, so neither building nor freeing them recurses
    // however deep the model nests.
    struct Item {
        ModelNode* node = nullptr;
        Item* parent = nullptr;
        int row = 0;
        std::vector<Item*> children;
    };
    Item* newItem(ModelNode* node, Item* parent, int row);
    void addChildren(Item& item);
    Item* itemForIndex(const QModelIndex& index) const;

    ModelTree tree_;
    Item root_;
    std::vector<std::unique_ptr<Item>> items_;
    int depth_ = 0;
};

} // namespace sorvane
