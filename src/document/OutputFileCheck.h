#pragma once

#include "document/SettingsCheck.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace sorvane {

class ModelTree;

// The files a run reads, and the one it writes its results to: what no output may write over.
struct RunFiles {
    QString documentPath;  // the simulation document, absolute
    QString modelPath;     // the model document it names
    QStringList readFiles; // the data and weather files the model reads
    QString resultsPath;   // empty when not known yet
};

// The document's files: its model (as the document names it, taken against its folder), the
// files the model's file and weather inputs name (taken against the model's folder, as the
// engine takes them) when the tree is given, and the results file when known.
RunFiles runFilesOf(const QVariantMap& settings, const QString& documentPath, const ModelTree* tree,
                    const QString& resultsPath = {});

// Every output row whose file is one the run reads or writes its results to, and every two rows
// naming one file (both rows are marked). Files are compared by what they are (device and inode,
// after links), not by how they are spelled; a file not there yet by its folder's identity and
// its name. The problems sit at ("outputs", row, "outputPath").
std::vector<SettingProblem> checkOutputFiles(const QVariantMap& settings, const RunFiles& files);

// The same over output files already read: each with its row (from 0) and its path.
struct OutputFileRow {
    int row = 0;
    QString path; // as written, taken against the document's folder
};
std::vector<SettingProblem> checkOutputFiles(const std::vector<OutputFileRow>& outputs,
                                             const RunFiles& files);

// The files the model's file and weather inputs read, taken against the model's folder.
QStringList filesTheModelReads(const ModelTree& tree, const QString& modelPath);

// Why writing to `path` would write over one of the run's files ("it is the simulation document
// itself"); nothing when it would not.
std::optional<QString> overwrittenRunFile(const QString& path, const RunFiles& files);

} // namespace sorvane
