#include "engine/RecordedOutputs.h"

#include "document/ModelPaths.h"

namespace sorvane {
namespace {

// True as the platform reads a flag text: after leading white space, an optional sign and
// leading zeros, the first character is Y, y, T, t or a digit 1 to 9.
bool flagValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
           c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

// The part after the last "/", a trailing "/" ignored: how the application keys its records.
QString lastPathComponent(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void collectRecordersFrom(const ModelNode& node, std::vector<RecordedOutput>& list) {
    for (int i = 0; i < node.childCount(); ++i) {
        const ModelNode& child = *node.child(i);
        if (child.name() == QLatin1String("outputs")) {
            for (int p = 0; p < child.childCount(); ++p) {
                const ModelNode& port = *child.child(p);
                if (flagValue(port.representedObject().value(QStringLiteral("recordp")).toString()))
                    list.push_back(
                        {port.id(), lastPathComponent(pathForNode(port).replace(
                                        QStringLiteral("/outputs/"), QStringLiteral("/")))});
            }
        } else if (child.name() != QLatin1String("inputs")) {
            collectRecordersFrom(child, list);
        }
    }
}

} // namespace

std::vector<RecordedOutput> recordedOutputs(const ModelTree& tree) {
    std::vector<RecordedOutput> list;
    for (const ModelNode* node : tree.topLevelNodes())
        collectRecordersFrom(*node, list);
    return list;
}

} // namespace sorvane
