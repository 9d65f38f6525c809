#pragma once

#include "common/XmlDocument.h"
#include "document/ModelObjectPieces.h"
#include "document/ModelReader.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <string_view>
#include <unordered_map>

struct _xmlAttr;

namespace sorvane {

// Reads the "object" elements of one parsed model document, either as object dictionaries or
// as the pieces a tree node is made of. The few texts a model repeats on every object
// (names, "type" values, class names) are made once and shared, so a large model costs one
// allocation per distinct name rather than one per use. A reader must not outlive its document.
class ModelObjectReader {
public:
    // The object's "type" text; null when it has none.
    QString className(XmlDocument::Node object);
    // The object's "id" text; null when it has none.
    QString id(XmlDocument::Node object);
    // The object dictionary described in ModelReader.h.
    ObjectDictionary objectDictionary(XmlDocument::Node object);
    // The object's pieces, replacing what `into` held.
    void readPieces(XmlDocument::Node object, ModelObjectPieces& into);

private:
    QString sharedText(_xmlAttr* attribute);
    QString elementText(XmlDocument::Node element);
    const QString& shared(const char* utf8);
    QVariantMap attributeEntry(XmlDocument::Node element);
    QVariantMap relationships(XmlDocument::Node object);
    void addRelationship(QVariantMap& relationships, XmlDocument::Node element);

    // The views point into the parsed document, which outlives the reader.
    std::unordered_map<std::string_view, QString> texts_;
};

} // namespace sorvane
