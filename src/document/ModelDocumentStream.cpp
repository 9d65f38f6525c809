#include "document/ModelDocumentStream.h"

#include "document/ModelReader.h"
#include "document/SharedTexts.h"

#include <limits>
#include <string>

namespace sorvane {
namespace {

const XmlStreamHandler::Attribute* find(std::span<const XmlStreamHandler::Attribute> attributes,
                                        std::string_view name) {
    for (const XmlStreamHandler::Attribute& a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// Depths below the document: 1 the root, 2 an object, 3 an object's attribute or relationship.
class ModelObjectStream : public XmlStreamHandler {
public:
    explicit ModelObjectStream(const std::function<bool(const ModelObjectPieces&)>& take)
        : take_(take) {}

    void startElement(std::string_view name, bool inNoNamespace,
                      std::span<const Attribute> attributes) override {
        ++depth_;
        if (depth_ == 1) {
            inDatabase_ = name == "database" && inNoNamespace;
        } else if (depth_ == 2) {
            inObject_ = inDatabase_ && taking_ && name == "object" && inNoNamespace;
            if (inObject_)
                beginObject(attributes);
        } else if (depth_ == 3 && inObject_) {
            beginPart(name, attributes);
        }
    }

    void endElement() override {
        if (depth_ == 3 && collecting_) {
            if (text_.isNull() && nodeOpen_ && !node_.empty()) {
                // The usual attribute: one text node, often a value many objects repeat.
                pieces_.attributes.back().text = sharedValue(node_);
                node_.clear();
                nodeOpen_ = false;
            } else {
                endNode();
                pieces_.attributes.back().text = text_;
            }
            collecting_ = false;
        } else if (depth_ == 2 && inObject_) {
            taking_ = take_(pieces_);
            inObject_ = false;
        }
        --depth_;
    }

    // An attribute's text is what the document tree's text nodes under it give, each converted
    // on its own (a conversion drops a byte-order mark at its start).
    void text(std::string_view utf8, bool startsNode) override {
        if (!collecting_)
            return;
        if (startsNode)
            endNode();
        node_.append(utf8);
        nodeOpen_ = true;
    }

private:
    void beginObject(std::span<const Attribute> attributes) {
        const Attribute* type = find(attributes, "type");
        const Attribute* id = find(attributes, "id");
        pieces_.type = type ? shared(type->value) : QString();
        pieces_.id = id ? presentText(id->value) : QString();
        pieces_.attributes.clear();
        pieces_.relationships.clear();
    }

    void beginPart(std::string_view name, std::span<const Attribute> attributes) {
        const bool attribute = name == "attribute";
        if (!attribute && name != "relationship")
            return;
        const Attribute* partName = find(attributes, "name");
        if (!partName)
            return;
        if (attribute) {
            pieces_.attributes.push_back({shared(partName->value), QString()});
            text_ = QString();
            node_.clear();
            nodeOpen_ = false;
            collecting_ = true;
            return;
        }
        const Attribute* type = find(attributes, "type");
        const Attribute* idrefs = find(attributes, "idrefs");
        pieces_.relationships.push_back({shared(partName->value),
                                         type ? shared(type->value) : QString(),
                                         idrefs ? presentText(idrefs->value) : QString()});
    }

    void endNode() {
        if (!nodeOpen_)
            return;
        text_ += QString::fromUtf8(node_.data(), static_cast<qsizetype>(node_.size()));
        node_.clear();
        nodeOpen_ = false;
    }

    // The few texts a model repeats on every object (classes, attribute and relationship names)
    // are made once and shared.
    QString shared(std::string_view utf8) { return names_.text(utf8); }

    // A short attribute text, shared with the objects before that had the same one ("2", "YES",
    // a formula every output repeats): most of a model's texts, which each made a string of
    // their own. Only the first few thousand distinct texts are kept, so that a model of unique
    // texts does not keep a second copy of them all.
    QString sharedValue(std::string_view utf8) {
        static constexpr std::size_t longestShared = 64;
        if (utf8.size() > longestShared)
            return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        return values_.text(utf8);
    }

    const std::function<bool(const ModelObjectPieces&)>& take_;
    ModelObjectPieces pieces_;
    SharedTexts names_{std::numeric_limits<std::size_t>::max()};
    SharedTexts values_{4096};
    QString text_;     // the text of the attribute being read, from the nodes ended so far
    std::string node_; // the bytes of its text node being read
    int depth_ = 0;
    bool inDatabase_ = false;
    bool inObject_ = false;
    bool taking_ = true;
    bool collecting_ = false; // inside an attribute with a name, gathering its text
    bool nodeOpen_ = false;
};

} // namespace

XmlStreamOutcome streamModelObjects(const QString& path,
                                    const std::function<bool(const ModelObjectPieces&)>& take) {
    ModelObjectStream stream(take);
    const XmlStreamOutcome outcome = streamXmlFile(path, stream);
    if (outcome == XmlStreamOutcome::Unreadable)
        logUnreadableModelDocument(path);
    return outcome;
}

} // namespace sorvane
