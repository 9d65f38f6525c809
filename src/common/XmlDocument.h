#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace sorvane {

// An owned libxml2 document. Reading is always the safe kind: no network, no DTD loading, no
// external entities, entity references left unexpanded, libxml2's default size and depth limits.
class XmlDocument {
public:
    using Node = _xmlNode*;

    XmlDocument() = default;
    XmlDocument(XmlDocument&&) noexcept = default;
    XmlDocument& operator=(XmlDocument&&) noexcept = default;

    // Parses bytes in the encoding the text declares (UTF-8 when it declares none).
    static XmlDocument parse(const QByteArray& bytes, QString* error = nullptr);
    static XmlDocument parseFile(const QString& path, QString* error = nullptr);
    // A new document holding just a root element.
    static XmlDocument withRoot(const QString& rootName);

    bool isNull() const { return !doc_; }
    explicit operator bool() const { return bool(doc_); }

    Node root() const;

    // Direct element children of `parent`, optionally only those of one name, in document order.
    static std::vector<Node> childElements(Node parent, const QString& name = {});
    static Node firstChildElement(Node parent, const QString& name);
    static Node lastChildElement(Node parent, const QString& name);
    static QString name(Node node);
    // The element's text content (text and CDATA at any depth); entity references contribute
    // nothing, so an entity can never pull in outside text.
    static QString text(Node node);
    // An attribute's value, or a null QString when the attribute is absent.
    static QString attribute(Node node, const QString& name);
    // The element's attributes in document order, as (name, value).
    static std::vector<std::pair<QString, QString>> attributes(Node node);

    // Nodes matching an XPath expression evaluated from the document node.
    std::vector<Node> query(const QString& xpath) const;

    // Adds an element child holding `text` (no content when the text is empty).
    static Node addChild(Node parent, const QString& name, const QString& text = {});

    // The document as UTF-8 text, without an XML declaration, indented.
    QByteArray serializeRoot() const;

private:
    // Takes ownership of a parse result; refuses a document without a root element.
    static XmlDocument adopt(_xmlDoc* parsed, QString* error);

    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, Free> doc_;
};

} // namespace sorvane
