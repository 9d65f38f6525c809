// A model document gives the same tree and warnings whether it is streamed from its path (the
// window, the batch tool) or built from a parse already made (the engine), down to every text of
// every node, and that tree has a node of the same class for every object the engine's
// dictionaries hold.
#include "FuzzSupport.h"
#include "common/XmlDocument.h"
#include "document/ModelReader.h"
#include "document/ModelTreeBuilder.h"
#include "support/RepresentedObjectText.h"

#include <QHash>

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
