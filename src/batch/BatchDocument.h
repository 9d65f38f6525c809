#pragma once

#include "document/ModelTree.h"
#include "document/SettingsRecord.h"

#include <QString>

#include <optional>

namespace sorvane {

// A simulation document opened from disk together with its model's tree, as the window holds
// them once the document is open.
struct BatchDocument {
    QString path; // absolute
    SettingsRecordPtr record;
    QString modelPath; // "modelPath", a relative one taken against the document's folder
    ModelTree tree;
};

// True when `path` is an existing, readable file; otherwise false, with a reason naming it.
bool checkReadableFile(const QString& path, QString* error);

// False, with "FILE: it is the simulation document itself" (or its model, or a file the model
// reads), when writing to `file` would write over one of the document's own files.
bool checkNotAnInput(const BatchDocument& document, const QString& file, QString* error);

// Opens the simulation document at `path` and builds the tree of the model it names. Nothing,
// with a reason naming the file, when the document is missing or cannot be read, or when its
// model cannot be read or built.
std::optional<BatchDocument> openBatchDocument(const QString& path, QString* error);

// The model tree of a file that is either a simulation document (the tree of the model it names)
// or a model document (its own tree). Nothing, with a reason, as above.
std::optional<ModelTree> modelTreeForFile(const QString& path, QString* error);

// The tree of the model document at `path`; nothing, with a reason, when it cannot be read or
// its objects do not make a tree.
std::optional<ModelTree> readModelTree(const QString& path, QString* error);

} // namespace sorvane
