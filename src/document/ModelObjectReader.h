#pragma once

#include "common/XmlDocument.h"
#include "document/ModelReader.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <string_view>
#include <unordered_map>

struct _xmlAttr;

namespace sorvane {

// The ids a component's relationships name, which is all the tree needs of a component's
// relationships: each list is the relationship's "targets", empty when it has none.
struct ObjectLinks {
    QStringList parent;
    QStringList children;
    QStringList inputs;
    QStringList outputs;

    static ObjectLinks fromRelationships(const QVariantMap& relationships);
};

// Reads the "object" elements of one parsed model document, either as object dictionaries or
// straight into the pieces a tree node is made of. The few texts a model repeats on every object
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
    // Each "attribute" child's text stored in `into` under the child's "name" (a later one wins;
    // one without a name is skipped), as the tree flattens a dictionary's attribute entries.
    void flattenAttributes(XmlDocument::Node object, QVariantMap& into);
    // The relationship entries by name, as in the object dictionary.
    QVariantMap relationships(XmlDocument::Node object);
    // The same as ObjectLinks::fromRelationships(relationships(object)), without the maps.
    ObjectLinks links(XmlDocument::Node object);

private:
    QString sharedText(_xmlAttr* attribute);
    QString elementText(XmlDocument::Node element);
    const QString& shared(const char* utf8);
    QVariantMap attributeEntry(XmlDocument::Node element);
    void addRelationship(QVariantMap& relationships, XmlDocument::Node element);

    // The views point into the parsed document, which outlives the reader.
    std::unordered_map<std::string_view, QString> texts_;
};

} // namespace sorvane
