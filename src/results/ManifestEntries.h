#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace sorvane {

// The top-level entries of a run's manifest ("run.json" beside its results file: a JSON object of
// what the run was made from and how it went), in the order JSON objects keep keys (sorted).
using RunManifestEntries = std::vector<std::pair<QString, QJsonValue>>;

// The manifest's name, in the folder of the run's results file.
inline constexpr char runManifestName[] = "run.json";

// The entries of the manifest at `path`; none when there is no such file. Nothing, with a reason
// naming the file, when it cannot be read or is not a JSON object.
std::optional<RunManifestEntries> readRunManifest(const QString& path, QString* error);

} // namespace sorvane
