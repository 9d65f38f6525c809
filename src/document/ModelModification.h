#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace sorvane {

// The model file's modification time; nothing when the path is empty or the file does not exist.
std::optional<QDateTime> modelFileModification(const QString& modelPath);

// updateModelTree's decision: the file's modification time when the tree must be rebuilt
// (the file exists and its time differs from `modelModification` in either direction, or no
// time was recorded), otherwise nothing.
std::optional<QDateTime> modelTreeRebuildTime(const QString& modelPath,
                                              const std::optional<QDateTime>& modelModification);

} // namespace sorvane
