#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <vector>

namespace sorvane {

// The top-level entries of a run's manifest ("run.json" beside its results file: a JSON object of
// what the run was made from and how it went), in the order JSON objects keep keys (sorted).
using RunManifestEntries = std::vector<std::pair<QString, QJsonValue>>;

// The top-level entries of a manifest read as a JSON object, in its order.
RunManifestEntries manifestEntries(const QJsonObject& manifest);

} // namespace sorvane
