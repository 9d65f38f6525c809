#pragma once

#include "document/ModelTree.h"
#include "document/SettingsRecord.h"
#include "run/RunFolder.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

class ModelNode;

// What one run was launched with, kept from its launch until its results are replaced: the
// document as the engine reads it (the file as saved, whatever the window shows later), the tree
// of the model it names, and the run's own directory with the results file in it. Results are
// read with these and nothing else.
struct LaunchedRun {
    QString documentPath; // absolute
    SettingsRecordPtr record;
    std::shared_ptr<const ModelTree> tree;
    std::shared_ptr<RunFolder> folder;

    // The saved document at `path` and its model's tree, as the engine will read them, read once
    // (and logged as "Reading <path> for its run."). A record or tree that cannot be read is left
    // empty (the engine then fails with its own reason); `problem` tells why.
    static LaunchedRun ofSavedDocument(const QString& path, QString* problem = nullptr);

    QString resultsPath() const { return folder ? folder->resultsPath() : QString(); }
    // The first output row that would write over the document, its model, a file the model
    // reads, the results or another row's file; nothing when there is none.
    std::optional<QString> outputFileProblem() const;
    std::vector<ModelNode*> topLevelNodes() const;
};

} // namespace sorvane
