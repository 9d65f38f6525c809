#include "common/XmlStream.h"

#include "common/XmlSafeInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <memory>
#include <string>
#include <vector>

namespace sorvane {
namespace {

// A document tree refuses a document whose text node grows beyond the parser's text limit, and
// where one node ends depends on how the file arrived in chunks: a stream hands back any document
// with a run of text well short of that limit, so the tree's rule decides for it.
constexpr size_t kLongestTextRun = XML_MAX_TEXT_LENGTH / 10;

std::string_view view(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

std::string_view view(const xmlChar* begin, const xmlChar* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)};
}

// The parser's events, turned into the handler's. Short-lived strings (an undeclared prefix's
// full name, a value that needed decoding) live in `scratch_` until the next element.
class Stream {
public:
    explicit Stream(XmlStreamHandler& handler) : handler_(handler) {}

    void attach(xmlParserCtxtPtr context) { context_ = context; }
    bool needsDocument() const { return needsDocument_; }

    static xmlSAXHandler events() {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &Stream::onStart;
        sax.endElementNs = &Stream::onEnd;
        sax.characters = &Stream::onCharacters;
        sax.ignorableWhitespace = &Stream::onCharacters;
        sax.cdataBlock = &Stream::onCdata;
        sax.comment = &Stream::onComment;
        sax.processingInstruction = &Stream::onProcessingInstruction;
        sax.internalSubset = &Stream::onDoctype;
        sax.externalSubset = &Stream::onDoctype;
        sax.reference = &Stream::onReference;
        return sax;
    }

private:
    static Stream& of(void* self) { return *static_cast<Stream*>(self); }

    static void onStart(void* self, const xmlChar* localName, const xmlChar* prefix,
                        const xmlChar* uri, int, const xmlChar**, int attributeCount, int,
                        const xmlChar** attributes) {
        of(self).start(localName, prefix, uri, attributeCount, attributes);
    }
    static void onEnd(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
        Stream& stream = of(self);
        stream.last_ = Piece::None;
        stream.handler_.endElement();
    }
    static void onCharacters(void* self, const xmlChar* text, int length) {
        of(self).characters(text, length);
    }
    static void onCdata(void* self, const xmlChar* text, int length) {
        Stream& stream = of(self);
        const bool startsNode = stream.last_ != Piece::Cdata;
        stream.last_ = Piece::Cdata;
        stream.handler_.text(view(text, text + length), startsNode);
    }
    // Comments and processing instructions hand nothing over, but in a document tree they end
    // the text node before them.
    static void onComment(void* self, const xmlChar*) { of(self).last_ = Piece::None; }
    static void onProcessingInstruction(void* self, const xmlChar*, const xmlChar*) {
        of(self).last_ = Piece::None;
    }
    static void onDoctype(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
        of(self).handBack();
    }
    // Without a DTD an entity reference is an error; one that comes anyway is the tree's to
    // resolve.
    static void onReference(void* self, const xmlChar*) { of(self).handBack(); }

    void handBack() {
        needsDocument_ = true;
        xmlStopParser(context_);
    }

    void characters(const xmlChar* text, int length) {
        const bool startsNode = last_ != Piece::Characters;
        last_ = Piece::Characters;
        run_ = (startsNode ? 0 : run_) + static_cast<size_t>(length);
        if (run_ > kLongestTextRun) {
            handBack();
            return;
        }
        handler_.text(view(text, text + length), startsNode);
    }

    // A name as the document tree stores it: with its prefix when the prefix is undeclared.
    std::string_view name(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
        if (!prefix || uri)
            return view(localName);
        std::string& full = nextScratch();
        full.append(view(prefix)).append(1, ':').append(view(localName));
        return full;
    }

    // Without entity substitution the parser hands an attribute's ampersands on as "&#38;", for
    // the document tree to turn back; any other reference would need a DTD.
    std::string_view value(const xmlChar* begin, const xmlChar* end) {
        const std::string_view raw = view(begin, end);
        if (raw.find('&') == std::string_view::npos)
            return raw;
        std::string& decoded = nextScratch();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                decoded += raw[i];
            } else if (raw.substr(i, 5) == "&#38;") {
                decoded += '&';
                i += 4;
            } else {
                handBack();
                break;
            }
        }
        return decoded;
    }

    std::string& nextScratch() {
        // Grown only between elements, so the views handed out for one element stay valid.
        std::string& s = scratch_[used_++];
        s.clear();
        return s;
    }

    void start(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int count,
               const xmlChar** attributes) {
        last_ = Piece::None;
        const size_t needed = 1 + 2 * static_cast<size_t>(count);
        if (scratch_.size() < needed)
            scratch_.resize(needed);
        used_ = 0;
        attributes_.clear();
        // Each attribute comes as five pointers: local name, prefix, URI, value start, value end.
        for (int i = 0; i < count; ++i) {
            const xmlChar** a = attributes + 5 * i;
            attributes_.push_back({name(a[0], a[1], a[2]), value(a[3], a[4])});
        }
        if (!needsDocument_)
            handler_.startElement(name(localName, prefix, uri), uri == nullptr, attributes_);
    }

    XmlStreamHandler& handler_;
    xmlParserCtxtPtr context_ = nullptr;
    std::vector<XmlStreamHandler::Attribute> attributes_;
    std::vector<std::string> scratch_;
    size_t used_ = 0;
    enum class Piece { None, Characters, Cdata };
    Piece last_ = Piece::None; // what came last, if it was text
    size_t run_ = 0;           // bytes of the text node the character data make so far
    bool needsDocument_ = false;
};

int readDescriptor(void* context, char* buffer, int length) {
    const int fd = *static_cast<int*>(context);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(length));
        if (got >= 0 || errno != EINTR)
            return static_cast<int>(got);
    }
}

struct FreeContext {
    void operator()(xmlParserCtxtPtr context) const {
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

} // namespace

XmlStreamOutcome streamXmlFile(const QString& path, XmlStreamHandler& handler, QString* error) {
    XmlInputFile file;
    if (!file.open(path, error))
        return XmlStreamOutcome::Unreadable;
    prepareSafeXmlParse();
    Stream stream(handler);
    xmlSAXHandler events = Stream::events();
    int fd = file.descriptor();
    const std::unique_ptr<xmlParserCtxt, FreeContext> context(xmlCreateIOParserCtxt(
        &events, &stream, readDescriptor, nullptr, &fd, XML_CHAR_ENCODING_NONE));
    if (!context) {
        if (error)
            *error = lastXmlParseError();
        return XmlStreamOutcome::Unreadable;
    }
    xmlCtxtUseOptions(context.get(), safeXmlParseOptions());
    stream.attach(context.get());
    xmlParseDocument(context.get());
    if (stream.needsDocument())
        return XmlStreamOutcome::NeedsDocument;
    if (!context->wellFormed) {
        if (error)
            *error = lastXmlParseError();
        return XmlStreamOutcome::Unreadable;
    }
    return XmlStreamOutcome::Read;
}

} // namespace sorvane
