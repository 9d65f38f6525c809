/*
 * Turns the "object" elements of a parsed model document into Qt texts along two routes:
 * objectDictionary nests what it reads in one map, while readPieces fills a flat struct the caller
 * can use again. Both go through the same small helpers over libxml2's nodes, so a text comes out
 * alike on either route. Names and "type" texts pass through the cache texts_, whose keys are
 * views of the parser's own buffers, so the document must not be changed while a reader is in use.
 * An absent XML attribute gives a null text and a blank one an empty text, and callers rely on the
 * difference.
 */
#include "document/ModelObjectReader.h"

#include "document/ModelObjectKeys.h"

#include <QStringList>

#include <libxml/tree.h>

#include <cstring>

namespace sorvane {
namespace {

using namespace ModelObjectKeys;

const char* chars(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

bool named(xmlNodePtr node, const char* name) {
    return std::strcmp(chars(node->name), name) == 0;
}

// The attribute's text when it is one plain text node (the usual case), else null.
const char* simpleText(xmlAttrPtr attribute) {
    xmlNodePtr c = attribute->children;
    // An attribute without children is a blank one, such as id="". It yields "" because null is
    // kept to mean that the value is not one plain text node.
    if (!c)
        return "";
    if (!c->next && c->type == XML_TEXT_NODE)
        return c->content ? chars(c->content) : "";
    return nullptr;
}

// The text of an attribute; empty (not null) when it has no text, as XmlDocument gives.
QString attributeText(xmlAttrPtr attribute) {
    if (const char* simple = simpleText(attribute))
        return QString::fromUtf8(simple);
    QString value(QLatin1String(""));
    for (xmlNodePtr c = attribute->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE)
            value += QString::fromUtf8(chars(c->content));
    }
    return value;
}

xmlAttrPtr findAttribute(xmlNodePtr element, const char* name) {
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (std::strcmp(chars(a->name), name) == 0)
            return a;
    }
    return nullptr;
}

template <typename Visit> void forEachChild(xmlNodePtr object, const char* name, Visit visit) {
    for (xmlNodePtr child = object->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && named(child, name))
            visit(child);
    }
}

} // namespace

QStringList splitIdrefs(const QString& ids) {
    // Most relationships name one object; that list can share the text itself.
    return ids.contains(QLatin1Char(' ')) ? ids.split(QLatin1Char(' ')) : QStringList{ids};
}

// Looks a text up by its content, so two objects with type="QXINPUT" get the same QString, decoded
// once. The key is a view of `utf8` itself, not a copy: pass only text that lives as long as the
// reader, never a temporary. The returned reference survives later insertions, since an
// unordered_map does not move its elements when it grows.
const QString& ModelObjectReader::shared(const char* utf8) {
    const std::string_view view(utf8);
    auto it = texts_.find(view);
    if (it == texts_.end())
        it = texts_.emplace(view, QString::fromUtf8(utf8)).first;
    return it->second;
}

// A value spread over several nodes has no single buffer in the document for a cache key to view,
// so it is put together anew on each call.
QString ModelObjectReader::sharedText(_xmlAttr* attribute) {
    const char* simple = simpleText(attribute);
    return simple ? shared(simple) : attributeText(attribute);
}

// One plain text node is decoded straight from its buffer. Whatever else an element holds (CDATA,
// nested elements, nothing at all) is left to XmlDocument::text.
QString ModelObjectReader::elementText(XmlDocument::Node element) {
    xmlNodePtr c = element->children;
    if (c && !c->next && c->type == XML_TEXT_NODE && c->content)
        return QString::fromUtf8(chars(c->content));
    return XmlDocument::text(element);
}

QString ModelObjectReader::className(XmlDocument::Node object) {
    xmlAttrPtr type = findAttribute(object, "type");
    return type ? sharedText(type) : QString();
}

// Decoded without texts_, so that the cache does not gain an entry for each object's id.
QString ModelObjectReader::id(XmlDocument::Node object) {
    xmlAttrPtr id = findAttribute(object, "id");
    return id ? attributeText(id) : QString();
}

// For example, an element with name="varid", type="string" and the text 3 gives {"name": "varid",
// "type": "string", "value": "3"}.
QVariantMap ModelObjectReader::attributeEntry(XmlDocument::Node element) {
    QVariantMap entry;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        entry.insert(shared(chars(a->name)), sharedText(a));
    entry.insert(kValue, elementText(element));
    return entry;
}

void ModelObjectReader::readPieces(XmlDocument::Node object, ModelObjectPieces& into) {
    into.type = className(object);
    into.id = id(object);
    // Clearing a vector keeps its capacity, so a caller that passes the same struct for object
    // after object seldom needs new storage.
    into.attributes.clear();
    into.relationships.clear();
    for (xmlNodePtr child = object->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const bool attribute = named(child, "attribute");
        if (!attribute && !named(child, "relationship"))
            continue;
        xmlAttrPtr name = findAttribute(child, "name");
        if (!name)
            continue;
        if (attribute) {
            into.attributes.push_back({sharedText(name), elementText(child)});
            continue;
        }
        xmlAttrPtr type = findAttribute(child, "type");
        xmlAttrPtr idrefs = findAttribute(child, "idrefs");
        // Absent texts must stay null here: the tree build takes null idrefs as no link, but blank
        // ones as naming one object whose id is empty.
        into.relationships.push_back({sharedText(name), type ? sharedText(type) : QString(),
                                      idrefs ? attributeText(idrefs) : QString()});
    }
}

// An element without a "name" is left out: nothing could look it up.
void ModelObjectReader::addRelationship(QVariantMap& relationships, XmlDocument::Node element) {
    xmlAttrPtr nameAttribute = findAttribute(element, "name");
    if (!nameAttribute)
        return;
    QVariantMap entry;
    if (xmlAttrPtr type = findAttribute(element, "type"))
        entry.insert(kType, sharedText(type));
    if (xmlAttrPtr idrefs = findAttribute(element, "idrefs"))
        entry.insert(kTargets, splitIdrefs(attributeText(idrefs)));
    relationships.insert(sharedText(nameAttribute), entry);
}

QVariantMap ModelObjectReader::relationships(XmlDocument::Node object) {
    QVariantMap relationships;
    forEachChild(object, "relationship",
                 [&](xmlNodePtr element) { addRelationship(relationships, element); });
    return relationships;
}

ObjectDictionary ModelObjectReader::objectDictionary(XmlDocument::Node object) {
    ObjectDictionary dictionary;
    // Tests for null, not for empty, so an object with type="" still gets a "class" key, with an
    // empty text.
    if (const QString type = className(object); !type.isNull())
        dictionary.insert(kClass, type);
    if (const QString objectId = id(object); !objectId.isNull())
        dictionary.insert(kId, objectId);
    QVariantList attributes;
    forEachChild(object, "attribute",
                 [&](xmlNodePtr element) { attributes.append(attributeEntry(element)); });
    // This list and the relationships map are set even when empty, so both keys are present in
    // each dictionary.
    dictionary.insert(kAttributes, attributes);
    dictionary.insert(kRelationships, relationships(object));
    return dictionary;
}

} // namespace sorvane
