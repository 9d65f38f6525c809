#pragma once

#include "document/ModelReader.h"
#include "document/ModelTree.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace sorvane {

// What a build of the model tree came to.
struct ModelTreeBuild {
    enum class Outcome {
        Built,        // `tree` holds the new tree (possibly with an empty top level)
        GivenNothing, // no dictionaries (empty path, unreadable file): show an empty outline
        Failed,       // an internal-consistency failure, already logged: keep the previous tree
                      // and the previous modification date
    };
    Outcome outcome = Outcome::GivenNothing;
    ModelTree tree;
    QString failure; // "Couldn't find class for <class>", "No root" or "Failure to find child node"

    bool built() const { return outcome == Outcome::Built; }
    bool failed() const { return outcome == Outcome::Failed; }
};

// Turns object dictionaries into the model tree. Templates ("QXTEMPLATE") are left out; each
// component gets an "inputs" and an "outputs" group node (after a level's "children"); ports
// keep their "relationships", components lose theirs; attributes become keys of the node's
// object and "name" defaults to the class. The outputs group is sorted by "varid" text (stable:
// equal texts keep their listed order; outputs without "varid" come last). A node listed under
// a second parent stays with the first (one log line); a link that would make a node its own
// ancestor is refused the same way. Never throws.
class ModelTreeBuilder {
public:
    static ModelTreeBuild nodesFromDictionaries(const std::optional<ObjectDictionaries>& objects);
    // The same, using up the dictionaries (they become the nodes' objects, without copies).
    static ModelTreeBuild nodesFromDictionaries(std::optional<ObjectDictionaries>&& objects);

    // Reads the model document at `path` and builds its tree, exactly as nodesFromDictionaries
    // over dictionariesFromModelDocument would, without making the dictionaries first.
    static ModelTreeBuild fromModelDocument(const QString& path);
    // The same for a model document already parsed.
    static ModelTreeBuild fromXml(const XmlDocument& document);

private:
    class Build;
};

inline ModelTreeBuild nodesFromDictionaries(const std::optional<ObjectDictionaries>& objects) {
    return ModelTreeBuilder::nodesFromDictionaries(objects);
}
inline ModelTreeBuild nodesFromDictionaries(std::optional<ObjectDictionaries>&& objects) {
    return ModelTreeBuilder::nodesFromDictionaries(std::move(objects));
}

// Reads the model document at `path` and builds its tree: the core of the document's
// makeModelTree. An empty path or an unreadable file (logged by the reader) gives GivenNothing.
inline ModelTreeBuild buildModelTree(const QString& path) {
    return ModelTreeBuilder::fromModelDocument(path);
}

} // namespace sorvane
