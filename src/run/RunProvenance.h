#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace sorvane {

// What a run was made from and how it went, as the engine keeps it beside the results
// ("run.json" in the run's private directory; docs/results-file.md).
namespace RunProvenance {

// "<run folder>/sorvane-<uid>/run.json", and the copy of the simulation document as run.
QString manifestPath(const QString& runFolder);
QString documentCopyPath(const QString& runFolder);

// The JSON object of the manifest file at `path`, the one reader of manifests; nothing, with a
// reason naming the file, when it is missing, not a regular file (a link is not followed), too
// large to be a manifest, unreadable or not a JSON object.
std::optional<QJsonObject> readFile(const QString& path, QString* error = nullptr);

// The manifest of the run in `runFolder`; nothing, with a reason, when there is none or it is
// not a run's record (one that names the document's digest).
std::optional<QJsonObject> read(const QString& runFolder, QString* error = nullptr);

// The manifest as (key, value) rows for a person: texts and numbers as they are, each data
// file as "data file" with its digest and path.
std::vector<std::pair<QString, QString>> rows(const QJsonObject& manifest);

// The rows as comment lines for the top of a CSV file: "# key: value".
QByteArray csvComment(const QJsonObject& manifest);

} // namespace RunProvenance
} // namespace sorvane
