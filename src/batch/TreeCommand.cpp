#include "batch/TreeCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/CommandLine.h"
#include "document/ModelNode.h"
#include "document/ModelPaths.h"
#include "window/OutlineModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace sorvane {

namespace {

// The port path the outline drags for this node; empty for anything but a port in a group.
QString draggedPortPath(const ModelNode& node) {
    return node.isPort() ? portPathForNode(node) : QString();
}

void appendLine(const OutlineModel& outline, const QModelIndex& index, int depth, QString& text) {
    QString line = QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
    const QString className = outline.index(index.row(), 1, index.parent()).data().toString();
    if (!className.isEmpty())
        line += QStringLiteral(" (%1)").arg(className);
    if (const ModelNode* node = outline.nodeForIndex(index)) {
        const QString path = draggedPortPath(*node);
        if (!path.isEmpty())
            line += QLatin1Char(' ') + path;
    }
    text += line + QLatin1Char('\n');
}

// Depth first with a stack of its own: models nest tens of thousands of levels deep.
void appendText(const OutlineModel& outline, QString& text) {
    struct Place {
        QModelIndex parent;
        int next;
    };
    std::vector<Place> stack{{QModelIndex(), 0}};
    while (!stack.empty()) {
        Place& place = stack.back();
        if (place.next == outline.rowCount(place.parent)) {
            stack.pop_back();
            continue;
        }
        const QModelIndex index = outline.index(place.next++, 0, place.parent);
        if (!outline.nodeForIndex(index))
            continue;
        appendLine(outline, index, static_cast<int>(stack.size()) - 1, text);
        stack.push_back({index, 0});
    }
}

QJsonArray jsonChildren(const OutlineModel& outline, const QModelIndex& parent) {
    QJsonArray nodes;
    for (int row = 0; row < outline.rowCount(parent); ++row) {
        const QModelIndex index = outline.index(row, 0, parent);
        const ModelNode* node = outline.nodeForIndex(index);
        if (!node)
            continue;
        QJsonObject object{{QStringLiteral("name"), index.data().toString()}};
        const QString className = outline.index(row, 1, parent).data().toString();
        if (!className.isEmpty())
            object.insert(QStringLiteral("class"), className);
        const QString path = draggedPortPath(*node);
        if (!path.isEmpty())
            object.insert(QStringLiteral("portPath"), path);
        const QJsonArray children = jsonChildren(outline, index);
        if (!children.isEmpty())
            object.insert(QStringLiteral("children"), children);
        nodes.append(object);
    }
    return nodes;
}

} // namespace

QString outlineText(const OutlineModel& outline) {
    QString text;
    appendText(outline, text);
    return text;
}

QByteArray outlineJson(const OutlineModel& outline) {
    const QJsonObject root{{QStringLiteral("nodes"), jsonChildren(outline, {})}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int treeCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Prints JSON."));
    parser.addOption(json);
    const CommandHelp help{
        QStringLiteral("tree"),
        QStringLiteral("[--json] FILE"),
        QStringLiteral("Prints the model tree as the document window's outline shows it: one node "
                       "a line, indented by level, with each node's class and each port's port "
                       "path. FILE is a simulation document (the model it names is read) or a "
                       "model document."),
        {QStringLiteral("FILE")},
        {QStringLiteral("A simulation document or a model document.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    auto tree = modelTreeForFile(parser.positionalArguments().constFirst(), &error);
    if (!tree)
        return reportFailure(error);
    OutlineModel outline;
    outline.setContent(std::move(*tree));
    if (parser.isSet(json))
        writeStandardOutput(outlineJson(outline));
    else
        writeStandardOutput(outlineText(outline));
    return BatchSucceeded;
}

} // namespace sorvane
