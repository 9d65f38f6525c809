/*
 * Flattens a manifest's JSON object one level deep into key and value pairs; nested objects stay
 * whole as values.
 */
#include "results/ManifestEntries.h"

namespace sorvane {

RunManifestEntries manifestEntries(const QJsonObject& manifest) {
    RunManifestEntries entries;
    entries.reserve(static_cast<std::size_t>(manifest.size()));
    for (auto it = manifest.begin(); it != manifest.end(); ++it)
        entries.emplace_back(it.key(), it.value());
    return entries;
}

} // namespace sorvane
