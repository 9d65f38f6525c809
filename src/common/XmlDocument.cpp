/*
 * Wraps a libxml2 tree for parsing, walking, querying, building and writing out. Both parse routes
 * prepare libxml2, read with the same options and end in adopt(), which either owns the tree or
 * leaves the document null with a reason. Nodes are plain pointers into the tree, so they must not
 * be used after the document that owns them is gone. Text crosses the border as UTF-8 in both
 * directions.
 */
#include "common/XmlDocument.h"

#include "common/XmlSafeInput.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <limits>

namespace sorvane {
namespace {

// The pointer is borrowed from the byte array. With a temporary, as in xml(name.toUtf8()), it
// holds only until the end of the full expression.
const xmlChar* xml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString fromXml(const xmlChar* s) {
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

void appendText(xmlNodePtr node, QString& out) {
    // Recursion keeps document order: for <a>x<b>y</b>z</a> the result is "xyz". Comments,
    // processing instructions and entity references match neither branch and add nothing.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            out += fromXml(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            appendText(child, out);
    }
}

// An attribute's value; empty, not null, when it holds no text.
QString attributeValue(xmlAttrPtr attribute) {
    QString value(QLatin1String(""));
    for (xmlNodePtr c = attribute->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE)
            value += fromXml(c->content);
    }
    return value;
}

bool isElementNamed(xmlNodePtr node, const QByteArray& name) {
    // An empty name accepts any element. libxml2 keeps the prefix apart from the name, so "item"
    // also matches <m:item>, whatever its namespace.
    return node->type == XML_ELEMENT_NODE &&
           (name.isEmpty() || xmlStrcmp(node->name, xml(name)) == 0);
}

} // namespace

// Takes the raw parse result straight into the owner, so it is freed on each path. It must follow
// the parse directly, because the reason for a null result is libxml2's last error.
XmlDocument XmlDocument::adopt(_xmlDoc* parsed, QString* error) {
    XmlDocument result;
    result.doc_.reset(parsed);
    if (!result.doc_) {
        if (error)
            *error = lastXmlParseError();
    } else if (!xmlDocGetRootElement(result.doc_.get())) {
        result.doc_.reset();
        if (error)
            *error = QStringLiteral("the document has no root element");
    }
    return result;
}

// Frees the whole tree, and with it the nodes handed out as Node.
void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::parse(const QByteArray& bytes, QString* error) {
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return {};
    }
    // xmlReadMemory takes the size as an int, so a larger size would not survive the cast below.
    if (bytes.size() > std::numeric_limits<int>::max()) {
        if (error)
            *error = QStringLiteral("the document is too large");
        return {};
    }
    // This also clears the last error, so that a message read in adopt() belongs to this parse.
    prepareSafeXmlParse();
    return adopt(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                               safeXmlParseOptions()),
                 error);
}

XmlDocument XmlDocument::parseFile(const QString& path, QString* error) {
    // xmlReadFd does not close the descriptor; this object holds it open until the parse has
    // returned.
    XmlInputFile file;
    if (!file.open(path, error))
        return {};
    // Parse straight from the descriptor, in the parser's own chunks: model documents can be tens
    // of megabytes, and one large copy of them costs as much as a good part of the parse.
    prepareSafeXmlParse();
    return adopt(xmlReadFd(file.descriptor(), nullptr, nullptr, safeXmlParseOptions()), error);
}

XmlDocument XmlDocument::withRoot(const QString& rootName) {
    prepareSafeXmlParse();
    XmlDocument result;
    result.doc_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // libxml2 copies the name, so the temporary UTF-8 bytes may go once the call is over.
    xmlNodePtr root = xmlNewDocNode(result.doc_.get(), nullptr, xml(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(result.doc_.get(), root);
    return result;
}

XmlDocument::Node XmlDocument::root() const {
    return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
}

std::vector<XmlDocument::Node> XmlDocument::childElements(Node parent, const QString& name) {
    std::vector<Node> out;
    if (!parent)
        return out;
    const QByteArray wanted = name.toUtf8();
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (isElementNamed(child, wanted))
            out.push_back(child);
    }
    return out;
}

XmlDocument::Node XmlDocument::firstChildElement(Node parent, const QString& name) {
    if (!parent)
        return nullptr;
    const QByteArray wanted = name.toUtf8();
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (isElementNamed(child, wanted))
            return child;
    }
    return nullptr;
}

XmlDocument::Node XmlDocument::lastChildElement(Node parent, const QString& name) {
    if (!parent)
        return nullptr;
    const QByteArray wanted = name.toUtf8();
    // Walks back from the last child, so a match near the end is found without passing the earlier
    // ones.
    for (xmlNodePtr child = parent->last; child; child = child->prev) {
        if (isElementNamed(child, wanted))
            return child;
    }
    return nullptr;
}

QString XmlDocument::name(Node node) {
    return node ? fromXml(node->name) : QString();
}

QString XmlDocument::text(Node node) {
    QString out;
    if (node)
        appendText(node, out);
    return out;
}

QString XmlDocument::attribute(Node node, const QString& name) {
    if (!node)
        return {};
    const QByteArray n = name.toUtf8();
    // The properties list exists only on elements, so the node must be one; query() can also
    // return other kinds. Names are compared without prefix, and the first match in document order
    // wins.
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (xmlStrcmp(a->name, xml(n)) == 0)
            return attributeValue(a);
    }
    return {};
}

std::vector<std::pair<QString, QString>> XmlDocument::attributes(Node node) {
    std::vector<std::pair<QString, QString>> out;
    if (!node)
        return out;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        out.emplace_back(fromXml(a->name), attributeValue(a));
    return out;
}

std::vector<XmlDocument::Node> XmlDocument::query(const QString& xpath) const {
    std::vector<Node> out;
    if (!doc_)
        return out;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
        xmlXPathNewContext(doc_.get()), xmlXPathFreeContext);
    if (!context)
        return out;
    // Relative expressions start at the document node, so "model/item" begins with the root
    // element's name.
    context->node = reinterpret_cast<xmlNodePtr>(doc_.get());
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(xml(xpath.toUtf8()), context.get()), xmlXPathFreeObject);
    // An expression that cannot be evaluated and one that yields no node set, such as
    // count(//item), both give an empty list.
    if (!result || !result->nodesetval)
        return out;
    // Only the pointers are copied. Matched elements belong to the document and outlive the result
    // object, which is freed on return.
    out.reserve(static_cast<size_t>(result->nodesetval->nodeNr));
    for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        out.push_back(result->nodesetval->nodeTab[i]);
    return out;
}

XmlDocument::Node XmlDocument::addChild(Node parent, const QString& name, const QString& text) {
    // The child takes its parent's namespace, as xmlNewChild does when given none. The text is
    // added separately because xmlNewChild would read its content as markup with entity
    // references, while xmlNodeAddContent takes "a & b" literally.
    xmlNodePtr child = xmlNewChild(parent, nullptr, xml(name.toUtf8()), nullptr);
    if (!text.isEmpty())
        xmlNodeAddContent(child, xml(text.toUtf8()));
    return child;
}

QByteArray XmlDocument::serializeRoot() const {
    if (!doc_)
        return {};
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    // Dumps the root element alone, from indent level 0 with formatting on, so comments outside
    // the root are left out as well as the declaration.
    xmlNodeDump(buffer.get(), doc_.get(), root(), 0, 1);
    // Copies the bytes, since the libxml2 buffer is freed on return.
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                   xmlBufferLength(buffer.get()));
    out.append('\n');
    return out;
}

} // namespace sorvane
