#pragma once

#include "document/ModelNode.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace sorvane::test {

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

} // namespace sorvane::test
