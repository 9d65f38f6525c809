// A model document gives the same tree to the window, which builds it straight from the parse,
// and to the engine, which builds it from the object dictionaries.
#include "FuzzSupport.h"
#include "common/XmlDocument.h"
#include "document/ModelReader.h"
#include "document/ModelTreeBuilder.h"

using namespace sorvane;

namespace {

void outline(const ModelNode* node, int depth, QStringList& lines) {
    lines << QStringLiteral("%1%2|%3|%4")
                 .arg(QString(depth, QLatin1Char(' ')), node->name(), node->className(),
                      node->id());
    for (int i = 0; i < node->childCount(); ++i)
        outline(node->child(i), depth + 1, lines);
}

QStringList outline(const ModelTreeBuild& build) {
    QStringList lines;
    lines << (build.built() ? QStringLiteral("built") : QStringLiteral("not built"));
    for (const ModelNode* node : build.tree.topLevelNodes())
        outline(node, 0, lines);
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
    const ModelTreeBuild engine = nodesFromDictionaries(dictionariesFromXml(document));
    fuzz::require(outline(window) == outline(engine));
    return 0;
}
