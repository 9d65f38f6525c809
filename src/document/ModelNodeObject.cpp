#include "document/ModelNodeObject.h"

#include "document/ModelObjectKeys.h"

#include <map>

namespace sorvane {
namespace {

using ModelObjectKeys::kClass;
using ModelObjectKeys::kId;
using ModelObjectKeys::kName;
using ModelObjectKeys::kTargets;
using ModelObjectKeys::kType;

// Texts the reader shares are one string: telling them apart by their data is quick, and the
// comparison of contents is left for texts that were read apart.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Equal, null or not: a null "type" or "idrefs" is left out of a relationship, an empty one not.
bool sameExactText(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && sameText(a, b);
}

bool sameRelationship(const ModelObjectPieces::Relationship& a,
                      const ModelObjectPieces::Relationship& b) {
    return sameText(a.name, b.name) && sameExactText(a.type, b.type) &&
           sameExactText(a.idrefs, b.idrefs);
}

// The slots of an object's values before its attributes': its class, then its id.
constexpr int kClassSlot = 0;
constexpr int kIdSlot = 1;
constexpr int kFirstAttributeSlot = 2;

// A model has a handful of kinds of object; a file whose every object differs is made without
// the cache once it is full.
constexpr size_t kMostLayouts = 64;

} // namespace

bool ModelNodeObject::sameKeys(const Layout& layout, const ModelObjectPieces& pieces, bool port) {
    if (layout.port != port || layout.hasId != !pieces.id.isNull() ||
        layout.keys.size() != pieces.attributes.size())
        return false;
    for (size_t i = 0; i < layout.keys.size(); ++i) {
        if (!sameText(layout.keys[i], pieces.attributes[i].name))
            return false;
    }
    return true;
}

// Inserted one by one into a map, as they come, each over any earlier one of its key.
void ModelNodeObject::workOutOrder(Layout& layout) {
    std::map<QString, int> order;
    order.insert_or_assign(kClass, kClassSlot);
    if (layout.hasId)
        order.insert_or_assign(kId, kIdSlot);
    for (size_t i = 0; i < layout.keys.size(); ++i)
        order.insert_or_assign(layout.keys[i], kFirstAttributeSlot + static_cast<int>(i));
    order.emplace(kName, kDefaultName); // only when no attribute gave one
    if (layout.port)
        order.insert_or_assign(ModelObjectKeys::kRelationships, kRelationships);
    layout.orderedKeys.clear();
    layout.sources.clear();
    for (const auto& [key, source] : order) {
        layout.orderedKeys.push_back(key);
        layout.sources.push_back(source);
    }
}

const ModelNodeObject::Layout& ModelNodeObject::layoutFor(const ModelObjectPieces& pieces,
                                                          bool port) {
    for (size_t n = 0; n < layouts_.size(); ++n) {
        const size_t i = (lastLayout_ + n) % layouts_.size();
        if (sameKeys(layouts_[i], pieces, port)) {
            lastLayout_ = i;
            return layouts_[i];
        }
    }
    Layout& layout = layouts_.size() < kMostLayouts ? layouts_.emplace_back() : scratch_;
    layout.keys.clear();
    for (const ModelObjectPieces::Attribute& attribute : pieces.attributes)
        layout.keys.push_back(attribute.name);
    layout.hasId = !pieces.id.isNull();
    layout.port = port;
    workOutOrder(layout);
    if (&layout != &scratch_)
        lastLayout_ = layouts_.size() - 1;
    return layout;
}

const QVariantMap& ModelNodeObject::relationshipsOf(const ModelObjectPieces& pieces) {
    const auto& relationships = pieces.relationships;
    if (haveLastRelationships_ && relationships.size() == lastRelationships_.size() &&
        std::equal(relationships.begin(), relationships.end(), lastRelationships_.begin(),
                   sameRelationship))
        return lastRelationshipsMap_;
    QVariantMap made;
    for (const ModelObjectPieces::Relationship& r : relationships) {
        QVariantMap entry;
        if (!r.type.isNull())
            entry.insert(kType, r.type);
        if (!r.idrefs.isNull())
            entry.insert(kTargets, splitIdrefs(r.idrefs));
        made.insert(r.name, entry); // a later one wins
    }
    lastRelationships_ = relationships;
    lastRelationshipsMap_ = std::move(made);
    haveLastRelationships_ = true;
    return lastRelationshipsMap_;
}

QVariantMap ModelNodeObject::make(const ModelObjectPieces& pieces, bool port) {
    const Layout& layout = layoutFor(pieces, port);
    std::map<QString, QVariant> object;
    for (size_t e = 0; e < layout.sources.size(); ++e) {
        const int source = layout.sources[e];
        QVariant value;
        if (source == kRelationships)
            value = QVariant(relationshipsOf(pieces));
        else if (source == kDefaultName || source == kClassSlot)
            value = QVariant(pieces.type);
        else if (source == kIdSlot)
            value = QVariant(pieces.id);
        else
            value =
                QVariant(pieces.attributes[static_cast<size_t>(source - kFirstAttributeSlot)].text);
        // In key order, so each entry goes in at the right end.
        object.emplace_hint(object.end(), layout.orderedKeys[e], std::move(value));
    }
    return QVariantMap(std::move(object));
}

} // namespace sorvane
