// A model document gives the same tree and warnings whether it is streamed from its path (the
// window, the batch tool) or built from a parse already made (the engine), down to every text of
// every node, and that tree has a node of the same class for every object the engine's
// dictionaries hold.
#include "FuzzSupport.h"
#include "common/XmlDocument.h"
#include "document/ModelOutline.h"
#include "document/ModelReader.h"
#include "document/ModelTreeBuilder.h"
#include "support/RepresentedObjectText.h"

#include <QHash>
#include <QJsonDocument>

#include <cstring>
#include <vector>

using namespace sorvane;

namespace {

QStringList outline(const ModelTreeBuild& build) {
    QStringList lines;
    lines << (build.built() ? QStringLiteral("built") : QStringLiteral("not built"));
    for (const ModelNode* node : build.tree.topLevelNodes())
        test::describeNodes(*node, 0, lines);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::writeInput(QStringLiteral("model.xml"), fuzz::bytesOf(data, size));
    const ModelTreeBuild window = buildModelTree(path);
    const XmlDocument document = XmlDocument::parseFile(path);
    if (!document) {
        fuzz::require(!window.built());
        return 0;
    }
    const ModelTreeBuild engine = ModelTreeBuilder::fromXml(document);
    fuzz::require(outline(window) == outline(engine));
    fuzz::require(window.outcome == engine.outcome && window.failure == engine.failure);
    fuzz::require(window.warnings == engine.warnings);
    if (!engine.built())
        return 0;
    // The streamed outline: at least a line a node as text, and JSON that reads back (when it
    // nests no deeper than Qt's reader goes) with one name a node.
    QByteArray text;
    QByteArray json;
    fuzz::require(writeOutlineText(engine.tree, [&](QByteArrayView b) {
        text.append(b.data(), b.size());
        return true;
    }));
    fuzz::require(writeOutlineJson(engine.tree, [&](QByteArrayView b) {
        json.append(b.data(), b.size());
        return true;
    }));
    QJsonParseError parsed{};
    const QJsonDocument read = QJsonDocument::fromJson(json, &parsed);
    fuzz::require(parsed.error == QJsonParseError::DeepNesting ||
                  (parsed.error == QJsonParseError::NoError && read.isObject()));
    qsizetype names = 0;
    for (const char* at = json.constData(); (at = std::strstr(at, "\n{\"name\":")); ++at)
        ++names;
    qsizetype nodes = 0;
    std::vector<const ModelNode*> pending(engine.tree.topLevelNodes().begin(),
                                          engine.tree.topLevelNodes().end());
    while (!pending.empty()) {
        const ModelNode* node = pending.back();
        pending.pop_back();
        ++nodes;
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    fuzz::require(names == nodes && text.count('\n') >= nodes);
    const ObjectDictionaries objects = dictionariesFromXml(document);
    QHash<QString, int> idCount;
    for (const ObjectDictionary& object : objects)
        ++idCount[object.value(QStringLiteral("id")).toString()];
    for (const ObjectDictionary& object : objects) {
        const QString id = object.value(QStringLiteral("id")).toString();
        const QString className = object.value(QStringLiteral("class")).toString();
        if (className == QLatin1String("QXTEMPLATE") || idCount.value(id) > 1)
            continue;
        const ModelNode* node = engine.tree.nodeWithId(id);
        fuzz::require(node && node->className() == className);
        const ModelNode* streamed = window.tree.nodeWithId(id);
        fuzz::require(streamed &&
                      test::describe(streamed->representedObject()) ==
                          test::describe(node->representedObject()) &&
                      streamed->row() == node->row());
    }
    return 0;
}
