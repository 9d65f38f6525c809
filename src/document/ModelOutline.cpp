#include "document/ModelOutline.h"

#include "document/ModelPaths.h"
#include "document/ModelTree.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace sorvane {
namespace {

// The port path the outline drags for this node; empty for anything but a port in a group.
QString draggedPortPath(const ModelNode& node) {
    return node.isPort() ? portPathForNode(node) : QString();
}

// Depth first with a stack of its own. `enter` sees each node with its depth and whether it has
// children; `leave` sees each node with children once they are done.
template <typename Enter, typename Leave>
bool walk(const ModelTree& tree, Enter enter, Leave leave) {
    struct Place {
        const ModelNode* node; // null for the top level
        int next;
    };
    const std::vector<ModelNode*>& top = tree.topLevelNodes();
    std::vector<Place> stack{{nullptr, 0}};
    while (!stack.empty()) {
        Place& place = stack.back();
        const int count = place.node ? place.node->childCount() : static_cast<int>(top.size());
        if (place.next == count) {
            const ModelNode* done = place.node;
            stack.pop_back();
            if (done && count > 0 && !leave(*done))
                return false;
            continue;
        }
        const int row = place.next++;
        const ModelNode* node = place.node ? place.node->child(row) : top[static_cast<size_t>(row)];
        if (!enter(*node, static_cast<int>(stack.size()) - 1, row == 0))
            return false;
        stack.push_back({node, 0});
    }
    return true;
}

// A JSON string with its quotes, escaped by Qt's own writer.
QByteArray jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

bool writeOutlineText(const ModelTree& tree, const OutlineSink& sink) {
    QByteArray line;
    return walk(
        tree,
        [&](const ModelNode& node, int depth, bool) {
            line.fill(' ', qsizetype(depth) * 2);
            line += node.name().toUtf8();
            const QString className = node.className();
            if (!className.isEmpty())
                line += " (" + className.toUtf8() + ')';
            const QString path = draggedPortPath(node);
            if (!path.isEmpty())
                line += ' ' + path.toUtf8();
            line += '\n';
            return sink(line);
        },
        [](const ModelNode&) { return true; });
}

bool writeOutlineJson(const ModelTree& tree, const OutlineSink& sink) {
    if (!sink("{\"nodes\":["))
        return false;
    QByteArray object;
    const bool walked = walk(
        tree,
        [&](const ModelNode& node, int, bool first) {
            object = first ? "\n{\"name\":" : ",\n{\"name\":";
            object += jsonString(node.name());
            const QString className = node.className();
            if (!className.isEmpty())
                object += ",\"class\":" + jsonString(className);
            const QString path = draggedPortPath(node);
            if (!path.isEmpty())
                object += ",\"portPath\":" + jsonString(path);
            object += node.childCount() > 0 ? ",\"children\":[" : "}";
            return sink(object);
        },
        [&](const ModelNode&) { return sink("]}"); });
    return walked && sink("\n]}\n");
}

} // namespace sorvane
