#pragma once

#include "document/ModelReader.h"
#include "document/ModelTree.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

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
    // Links the build passed over (a second parent, a link into a node's own parts), one line
    // each, in the order they were met. The builder logs nothing; its callers decide where these
    // go.
    QStringList warnings;

    bool built() const { return outcome == Outcome::Built; }
    bool failed() const { return outcome == Outcome::Failed; }
};

// Turns the objects of a model document into the model tree: the one builder the window, the
// batch tool and the engine share. Templates ("QXTEMPLATE") are left out; each
// component gets an "inputs" and an "outputs" group node (after a level's "children"); ports
// keep their "relationships", components lose theirs; attributes become keys of the node's
// object and "name" defaults to the class. The outputs group is sorted by "varid" text (stable:
// equal texts keep their listed order; outputs without "varid" come last). A node listed under
// a second parent stays with the first (one log line); a link that would make a node its own
// ancestor is refused the same way (both reported in `warnings`). The build takes time linear
// in objects and links however deep the levels nest. Never throws; logs nothing but a file it
// cannot read.
class ModelTreeBuilder {
public:
    // Reads the model document at `path` and builds its tree; an empty path or an unreadable
    // file gives GivenNothing (the file's failure logged as openModelDocument logs it). The
    // objects are built as the parser streams them, so no parsed document is held or freed; a
    // document with a DOCTYPE is parsed whole instead. Either way the tree is the one fromXml
    // gives for the parsed file.
    static ModelTreeBuild fromModelDocument(const QString& path);
    // The same for a model document already parsed.
    static ModelTreeBuild fromXml(const XmlDocument& document);

private:
    class Build;
};

// Reads the model document at `path` and builds its tree, logging the build's warnings and its
// failure, one line each: the core of the window's makeModelTree and of the batch tool. An empty
// path or an unreadable file (logged by the reader) gives GivenNothing.
ModelTreeBuild buildModelTree(const QString& path);
// Logs a finished build's warnings, then its failure.
void logModelTreeBuild(const ModelTreeBuild& build);

} // namespace sorvane
