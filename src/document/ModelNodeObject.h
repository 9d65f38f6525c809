#pragma once

#include "document/ModelObjectPieces.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace sorvane {

// Makes the represented objects of a model's nodes from their objects' pieces: "class", "id",
// each attribute's text under its name (a later one wins, over "class" and "id" too), "name"
// defaulting to the class, and for a port its "relationships" ({name: {"type", "targets"}}, a
// later one of a name winning). The result is the map those insertions give; it is made the
// cheap way a large model needs:
// - objects whose keys come in the same order (every port of a model, every level) share one
//   worked-out order of their keys, so a map is filled from the left without comparing keys;
// - a port whose relationships are those of the port before it (the ports of one component all
//   name it as their "parent") shares that port's relationships map.
// One maker serves one build: what it keeps refers to the texts of the objects it was given.
class ModelNodeObject {
public:
    QVariantMap make(const ModelObjectPieces& pieces, bool port);

private:
    // The keys of an object, as they come: "class", "id" (when present), its attributes' names.
    struct Layout {
        std::vector<QString> keys; // held, so that their texts cannot be reused while cached
        bool hasId = false;
        bool port = false;
        // The final map's entries in key order, and where each one's value comes from: a slot
        // (the class, the id, then each attribute's), or one of the two below.
        std::vector<QString> orderedKeys;
        std::vector<int> sources;
    };
    static constexpr int kDefaultName = -1;
    static constexpr int kRelationships = -2;

    const Layout& layoutFor(const ModelObjectPieces& pieces, bool port);
    static bool sameKeys(const Layout& layout, const ModelObjectPieces& pieces, bool port);
    static void workOutOrder(Layout& layout);
    const QVariantMap& relationshipsOf(const ModelObjectPieces& pieces);

    std::vector<Layout> layouts_;
    Layout scratch_; // an object whose keys match no cached layout once the cache is full
    size_t lastLayout_ = 0;
    // The relationships of the last port, with the pieces they were made from.
    std::vector<ModelObjectPieces::Relationship> lastRelationships_;
    QVariantMap lastRelationshipsMap_;
    bool haveLastRelationships_ = false;
};

} // namespace sorvane
