#pragma once

#include "document/ModelNode.h"
#include "document/ModelTree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <ostream>

// Readable failure messages for represented objects and dictionaries.
inline void PrintTo(const QVariantMap& map, std::ostream* out) {
    *out << QJsonDocument(QJsonObject::fromVariantMap(map))
                .toJson(QJsonDocument::Compact)
                .toStdString();
}

namespace sorvane::test {

inline QString modelFixture(const char* name) {
    return QStringLiteral(SORVANE_TESTS_DIR "/document/fixtures/model/") +
           QString::fromLatin1(name);
}

inline QString example(const char* name) {
    return QStringLiteral(SORVANE_EXAMPLES_DIR "/") + QString::fromLatin1(name);
}

// A node and its descendants as text: "Pump(inputs(rate) outputs(flow power))".
inline QString outline(const ModelNode& node) {
    QString text = node.name();
    if (node.childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < node.childCount(); ++i)
        children << outline(*node.child(i));
    return text + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// A value of a represented object as text, telling a null text from an empty one.
inline QString describe(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries << it.key() + QLatin1Char('=') + describe(it.value());
        return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.typeId() == QMetaType::QStringList) {
        QStringList items;
        for (const QString& item : value.toStringList())
            items << describe(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    const QString text = value.toString();
    return text.isNull() ? QStringLiteral("null") : QLatin1Char('"') + text + QLatin1Char('"');
}

// A node and everything below it, each with its whole represented object, one per line.
inline void describeNodes(const ModelNode& node, int depth, QStringList& lines) {
    lines << QString(depth, QLatin1Char(' ')) + describe(node.representedObject());
    for (int i = 0; i < node.childCount(); ++i)
        describeNodes(*node.child(i), depth + 1, lines);
}

// What the outline shows: the top-level nodes, separated by " | ".
inline QString outline(const ModelTree& tree) {
    QStringList top;
    for (const ModelNode* node : tree.topLevelNodes())
        top << outline(*node);
    return top.join(QStringLiteral(" | "));
}

} // namespace sorvane::test
