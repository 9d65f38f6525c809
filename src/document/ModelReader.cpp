#include "document/ModelReader.h"

#include "common/Log.h"
#include "common/XmlDocument.h"

#include <QStringList>

#include <libxml/tree.h>

#include <cstring>

namespace sorvane {
namespace {

// Keys are made once; every dictionary shares their storage.
const QString& key(int which) {
    static const QString keys[] = {
        QStringLiteral("class"),         QStringLiteral("id"),    QStringLiteral("attributes"),
        QStringLiteral("relationships"), QStringLiteral("value"), QStringLiteral("type"),
        QStringLiteral("targets"),       QStringLiteral("name"),
    };
    return keys[which];
}
enum Key { Class, Id, Attributes, Relationships, Value, Type, Targets, Name };

bool named(xmlNodePtr node, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

QString fromXml(const xmlChar* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// The text of an attribute node; empty (not null) when it has no text, as the wrapper gives.
QString attributeText(xmlAttrPtr attribute) {
    xmlNodePtr c = attribute->children;
    if (c && !c->next && c->type == XML_TEXT_NODE)
        return fromXml(c->content);
    QString value(QLatin1String(""));
    for (; c; c = c->next) {
        if (c->type == XML_TEXT_NODE)
            value += fromXml(c->content);
    }
    return value;
}

xmlAttrPtr findAttribute(xmlNodePtr element, const char* name) {
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0)
            return a;
    }
    return nullptr;
}

void insertAttribute(QVariantMap& map, const QString& mapKey, xmlNodePtr element,
                     const char* name) {
    if (xmlAttrPtr a = findAttribute(element, name))
        map.insert(mapKey, attributeText(a));
}

QVariantMap attributeEntry(xmlNodePtr element) {
    QVariantMap entry;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        entry.insert(fromXml(a->name), attributeText(a));
    entry.insert(key(Value), XmlDocument::text(element));
    return entry;
}

// Returns false for an element without a "name", which is left out.
bool addRelationship(QVariantMap& relationships, xmlNodePtr element) {
    xmlAttrPtr nameAttribute = findAttribute(element, "name");
    if (!nameAttribute)
        return false;
    QVariantMap entry;
    insertAttribute(entry, key(Type), element, "type");
    if (xmlAttrPtr idrefs = findAttribute(element, "idrefs"))
        entry.insert(key(Targets), attributeText(idrefs).split(QLatin1Char(' ')));
    relationships.insert(attributeText(nameAttribute), entry);
    return true;
}

ObjectDictionary objectDictionary(xmlNodePtr object) {
    ObjectDictionary dictionary;
    insertAttribute(dictionary, key(Class), object, "type");
    insertAttribute(dictionary, key(Id), object, "id");
    QVariantList attributes;
    QVariantMap relationships;
    for (xmlNodePtr child = object->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (named(child, "attribute"))
            attributes.append(attributeEntry(child));
        else if (named(child, "relationship"))
            addRelationship(relationships, child);
    }
    dictionary.insert(key(Attributes), attributes);
    dictionary.insert(key(Relationships), relationships);
    return dictionary;
}

} // namespace

ObjectDictionaries dictionariesFromXml(const XmlDocument& document) {
    ObjectDictionaries objects;
    const auto selected = document.query(QStringLiteral("database/object"));
    objects.reserve(static_cast<qsizetype>(selected.size()));
    for (XmlDocument::Node object : selected)
        objects.append(objectDictionary(object));
    return objects;
}

std::optional<ObjectDictionaries> dictionariesFromModelDocument(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const XmlDocument document = XmlDocument::parseFile(path);
    if (!document) {
        logLine(QStringLiteral("Error opening XML document %1").arg(path));
        return std::nullopt;
    }
    return dictionariesFromXml(document);
}

} // namespace sorvane
