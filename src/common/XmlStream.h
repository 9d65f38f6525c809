#pragma once

#include <QString>

#include <span>
#include <string_view>

namespace sorvane {

// Receives a document's elements and texts as the parser meets them. Every view is valid only
// during the call. Names are those the document tree would give: the local name, or
// "prefix:name" when the prefix is declared nowhere.
class XmlStreamHandler {
public:
    struct Attribute {
        std::string_view name;
        std::string_view value; // UTF-8: the attribute's text, as the document tree gives it
    };

    virtual ~XmlStreamHandler() = default;
    // `inNoNamespace`: the element is in no namespace, as a name without a prefix in an XPath
    // expression requires.
    virtual void startElement(std::string_view name, bool inNoNamespace,
                              std::span<const Attribute> attributes) = 0;
    virtual void endElement() = 0;
    // Character data and CDATA sections, in UTF-8 pieces, in document order. `startsNode`: the
    // piece begins a text node of its own in the document tree (which joins character data up to
    // the next other event, and a CDATA section with the ones right before it). An empty CDATA
    // section comes as an empty piece.
    virtual void text(std::string_view utf8, bool startsNode) = 0;
};

enum class XmlStreamOutcome {
    Read,       // the document was well formed and all of it was handed over
    Unreadable, // not a readable file, or not well-formed XML: drop whatever was handed over
    // The document has a DOCTYPE, or a text longer than a stream hands over. What its entities
    // mean and how the parser's limits cut its texts only a document tree can tell: read it with
    // XmlDocument::parseFile instead, and drop whatever was handed over.
    NeedsDocument,
};

// Reads the file at `path` through libxml2 with the safe options and the checks of
// XmlDocument::parseFile, handing every element and text to `handler` instead of building a
// document: a large document read once into something else never holds the whole parse in
// memory, nor frees it piece by piece. `error` gets the reason of an Unreadable outcome.
XmlStreamOutcome streamXmlFile(const QString& path, XmlStreamHandler& handler,
                               QString* error = nullptr);

} // namespace sorvane
