/*
 * Turns a built model tree into the rows and columns a Qt view asks for. setContent takes over the
 * tree and builds one Item for each place in it; a model index then carries a pointer to its Item,
 * from which node, parent, row and children are read without a search. Items point at nodes of the
 * held tree, so the two are replaced together. A drag passes from flags, which says what may start
 * one, through mimeData to writeItems, which picks the format by the port's group.
 */
#include "window/OutlineModel.h"

#include "document/ModelPaths.h"
#include "window/DragData.h"
#include "window/PasteboardTypes.h"

#include <QMimeData>

#include <algorithm>

namespace sorvane {

OutlineModel::OutlineModel(QObject* parent) : QAbstractItemModel(parent) {}

OutlineModel::~OutlineModel() = default;

// Indexes hold raw Item pointers and the clearing below frees those Items, so the whole rebuild
// sits between the two reset calls, which tell views to drop their indexes.
void OutlineModel::setContent(ModelTree tree) {
    beginResetModel();
    root_.children.clear();
    items_.clear();
    depth_ = 0;
    tree_ = std::move(tree);
    for (ModelNode* node : tree_.topLevelNodes()) {
        Item* item = newItem(node, &root_, static_cast<int>(root_.children.size()));
        root_.children.push_back(item);
        addChildren(*item);
    }
    endResetModel();
}

// Each Item is allocated on its own, so its address holds while items_ grows; parents, children
// and indexes rely on that.
OutlineModel::Item* OutlineModel::newItem(ModelNode* node, Item* parent, int row) {
    items_.push_back(std::make_unique<Item>(Item{node, parent, row, {}}));
    return items_.back().get();
}

// Walks the subtree with a stack of its own. The top item is level 1, so a child of its child
// raises the depth to 3. The last sibling is visited first, but rows come from the loop counter
// and keep the tree's order.
void OutlineModel::addChildren(Item& top) {
    std::vector<std::pair<Item*, int>> pending{{&top, 1}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        depth_ = std::max(depth_, level);
        const int count = item->node->childCount();
        item->children.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Item* child = newItem(item->node->child(i), item, i);
            item->children.push_back(child);
            pending.push_back({child, level + 1});
        }
    }
}

OutlineModel::Item* OutlineModel::itemForIndex(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : nullptr;
}

ModelNode* OutlineModel::nodeForIndex(const QModelIndex& index) const {
    const Item* item = itemForIndex(index);
    return item ? item->node : nullptr;
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    const Item* parentItem = parent.isValid() ? itemForIndex(parent) : &root_;
    if (row < 0 || column < 0 || column >= columnCount() ||
        row >= static_cast<int>(parentItem->children.size()))
        return {};
    return createIndex(row, column, parentItem->children[static_cast<size_t>(row)]);
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const {
    const Item* item = itemForIndex(child);
    // The root item has no index of its own, so a top-level item reports an invalid parent.
    if (!item || item->parent == &root_)
        return {};
    return createIndex(item->parent->row, 0, item->parent);
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention children hang under column 0, so a class cell has none.
    if (parent.column() > 0)
        return 0;
    const Item* item = parent.isValid() ? itemForIndex(parent) : &root_;
    return static_cast<int>(item->children.size());
}

int OutlineModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    const ModelNode* node = nodeForIndex(index);
    if (!node || role != Qt::DisplayRole)
        return {};
    return index.column() == 0 ? node->name() : node->className();
}

QVariant OutlineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Name") : tr("Class");
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const {
    const ModelNode* node = nodeForIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ModelNode* group = node->parentNode();
    if (node->isPort() && group && group->isGroup())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions OutlineModel::supportedDragActions() const {
    return Qt::CopyAction;
}

QStringList OutlineModel::mimeTypes() const {
    return {PasteboardTypes::inputPath, PasteboardTypes::outputPath};
}

QMimeData* OutlineModel::mimeData(const QModelIndexList& indexes) const {
    QList<const ModelNode*> nodes;
    for (const QModelIndex& index : indexes) {
        // A selected row can arrive as one index per column; taking column 0 counts its node once.
        if (index.column() == 0)
            nodes.append(nodeForIndex(index));
    }
    return writeItems(nodes).release();
}

std::unique_ptr<QMimeData> OutlineModel::writeItems(const QList<const ModelNode*>& items) {
    if (items.isEmpty() || !items.first())
        return nullptr;
    const ModelNode& node = *items.first();
    const QString path = portPathForNode(node);
    if (path.isEmpty())
        return nullptr;
    // The parent is read after the path test, so a node without a port path has already left.
    const QString group = node.parentNode()->name();
    if (group == QLatin1String("inputs"))
        return DragData::portDrag(PasteboardTypes::inputPath, path);
    if (group == QLatin1String("outputs"))
        return DragData::portDrag(PasteboardTypes::outputPath, path);
    return nullptr;
}

} // namespace sorvane
