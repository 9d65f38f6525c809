#include "document/ModelReader.h"

#include "common/Log.h"
#include "common/XmlDocument.h"

#include <QStringList>

#include <libxml/tree.h>

#include <cstring>
#include <string_view>
#include <unordered_map>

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

// The few texts a model repeats on every object (element and attribute names, "type" values,
// class names) are made once per document and shared; a large model then costs one allocation
// per name instead of one per use.
class SharedTexts {
public:
    const QString& text(const xmlChar* s) {
        const std::string_view view(reinterpret_cast<const char*>(s));
        auto it = texts_.find(view);
        if (it == texts_.end())
            it = texts_.emplace(view, fromXml(s)).first;
        return it->second;
    }

private:
    // The views point into the parsed document, which outlives the reading.
    std::unordered_map<std::string_view, QString> texts_;
};

const xmlChar* kEmpty = reinterpret_cast<const xmlChar*>("");

// The attribute's text when it is one plain text node (the usual case), else null.
const xmlChar* simpleText(xmlAttrPtr attribute) {
    xmlNodePtr c = attribute->children;
    if (!c)
        return kEmpty;
    if (!c->next && c->type == XML_TEXT_NODE)
        return c->content ? c->content : kEmpty;
    return nullptr;
}

// The text of an attribute node; empty (not null) when it has no text, as the wrapper gives.
QString attributeText(xmlAttrPtr attribute) {
    if (const xmlChar* simple = simpleText(attribute))
        return fromXml(simple);
    QString value(QLatin1String(""));
    for (xmlNodePtr c = attribute->children; c; c = c->next) {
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

class ObjectReader {
public:
    ObjectDictionary objectDictionary(xmlNodePtr object) {
        ObjectDictionary dictionary;
        if (xmlAttrPtr type = findAttribute(object, "type"))
            dictionary.insert(key(Class), sharedText(type));
        if (xmlAttrPtr id = findAttribute(object, "id"))
            dictionary.insert(key(Id), attributeText(id));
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

private:
    QString sharedText(xmlAttrPtr attribute) {
        const xmlChar* simple = simpleText(attribute);
        return simple ? texts_.text(simple) : attributeText(attribute);
    }

    QVariantMap attributeEntry(xmlNodePtr element) {
        QVariantMap entry;
        for (xmlAttrPtr a = element->properties; a; a = a->next)
            entry.insert(texts_.text(a->name), sharedText(a));
        entry.insert(key(Value), XmlDocument::text(element));
        return entry;
    }

    // An element without a "name" is left out: nothing could look it up.
    void addRelationship(QVariantMap& relationships, xmlNodePtr element) {
        xmlAttrPtr nameAttribute = findAttribute(element, "name");
        if (!nameAttribute)
            return;
        QVariantMap entry;
        if (xmlAttrPtr type = findAttribute(element, "type"))
            entry.insert(key(Type), sharedText(type));
        if (xmlAttrPtr idrefs = findAttribute(element, "idrefs"))
            entry.insert(key(Targets), attributeText(idrefs).split(QLatin1Char(' ')));
        relationships.insert(sharedText(nameAttribute), entry);
    }

    SharedTexts texts_;
};

} // namespace

ObjectDictionaries dictionariesFromXml(const XmlDocument& document) {
    ObjectDictionaries objects;
    const auto selected = document.query(QStringLiteral("database/object"));
    objects.reserve(static_cast<qsizetype>(selected.size()));
    ObjectReader reader;
    for (XmlDocument::Node object : selected)
        objects.append(reader.objectDictionary(object));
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
