/*
 * Turns the file's state on disk into a time in UTC and weighs it against the one recorded; a path
 * that gives no time never asks for a rebuild.
 */
#include "document/ModelModification.h"

#include <QFileInfo>

namespace sorvane {

std::optional<QDateTime> modelFileModification(const QString& modelPath) {
    if (modelPath.isEmpty())
        return std::nullopt;
    const QFileInfo info(modelPath);
    if (!info.exists())
        return std::nullopt;
    const QDateTime time = info.lastModified().toUTC();
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> modelTreeRebuildTime(const QString& modelPath,
                                              const std::optional<QDateTime>& modelModification) {
    const auto time = modelFileModification(modelPath);
    if (!time)
        return std::nullopt;
    // An invalid recorded time counts as none, so it leads to a rebuild.
    if (modelModification && modelModification->isValid() && *modelModification == *time)
        return std::nullopt;
    return time;
}

} // namespace sorvane
