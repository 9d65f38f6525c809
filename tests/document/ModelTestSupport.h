#pragma once

#include "document/ModelNode.h"
#include "document/ModelTree.h"
#include "support/RepresentedObjectText.h"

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

// What the outline shows: the top-level nodes, separated by " | ".
inline QString outline(const ModelTree& tree) {
    QStringList top;
    for (const ModelNode* node : tree.topLevelNodes())
        top << outline(*node);
    return top.join(QStringLiteral(" | "));
}

} // namespace sorvane::test
