#include "common/XmlDocument.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <limits>
#include <mutex>

namespace sorvane {
namespace {

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void silentErrors(void*, const char*, ...) {}

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Nothing outside the document is ever read, whatever it declares.
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

// COMPACT keeps short texts inside their nodes: fewer allocations for documents of many small
// values.
constexpr int kSafeOptions =
    XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT;

const xmlChar* xml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString fromXml(const xmlChar* s) {
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

void appendText(xmlNodePtr node, QString& out) {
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
    return node->type == XML_ELEMENT_NODE &&
           (name.isEmpty() || xmlStrcmp(node->name, xml(name)) == 0);
}

// Every parse starts from a clean error state, with libxml2's own messages kept off stderr.
void prepareToParse() {
    initialiseLibxml();
    xmlResetLastError();
    xmlSetGenericErrorFunc(nullptr, silentErrors);
}

QString lastErrorText() {
    const xmlError* e = xmlGetLastError();
    if (!e || !e->message)
        return QStringLiteral("not a well-formed XML document");
    return QStringLiteral("line %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed());
}

} // namespace

XmlDocument XmlDocument::adopt(_xmlDoc* parsed, QString* error) {
    XmlDocument result;
    result.doc_.reset(parsed);
    if (!result.doc_) {
        if (error)
            *error = lastErrorText();
    } else if (!xmlDocGetRootElement(result.doc_.get())) {
        result.doc_.reset();
        if (error)
            *error = QStringLiteral("the document has no root element");
    }
    return result;
}

void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::parse(const QByteArray& bytes, QString* error) {
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return {};
    }
    if (bytes.size() > std::numeric_limits<int>::max()) {
        if (error)
            *error = QStringLiteral("the document is too large");
        return {};
    }
    prepareToParse();
    return adopt(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                               kSafeOptions),
                 error);
}

XmlDocument XmlDocument::parseFile(const QString& path, QString* error) {
    // Opened without waiting and refused unless it is a regular file: opening a FIFO for reading
    // would block until some writer came, and a device or a directory is never a document.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = QStringLiteral("not a file");
        return {};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (file.size() == 0) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return {};
    }
    // Parse straight from the descriptor, in the parser's own chunks: model documents can be tens
    // of megabytes, and one large copy of them costs as much as a good part of the parse.
    prepareToParse();
    return adopt(xmlReadFd(file.handle(), nullptr, nullptr, kSafeOptions), error);
}

XmlDocument XmlDocument::withRoot(const QString& rootName) {
    initialiseLibxml();
    XmlDocument result;
    result.doc_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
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
    context->node = reinterpret_cast<xmlNodePtr>(doc_.get());
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(xml(xpath.toUtf8()), context.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval)
        return out;
    out.reserve(static_cast<size_t>(result->nodesetval->nodeNr));
    for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        out.push_back(result->nodesetval->nodeTab[i]);
    return out;
}

XmlDocument::Node XmlDocument::addChild(Node parent, const QString& name, const QString& text) {
    xmlNodePtr child = xmlNewChild(parent, nullptr, xml(name.toUtf8()), nullptr);
    if (!text.isEmpty())
        xmlNodeAddContent(child, xml(text.toUtf8()));
    return child;
}

QByteArray XmlDocument::serializeRoot() const {
    if (!doc_)
        return {};
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    xmlNodeDump(buffer.get(), doc_.get(), root(), 0, 1);
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                   xmlBufferLength(buffer.get()));
    out.append('\n');
    return out;
}

} // namespace sorvane
