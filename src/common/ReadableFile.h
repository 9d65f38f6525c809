#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvane {

// Why `path` cannot be read as a document: "no such file", "not a file" (a directory, a FIFO, a
// device: never opened, so nothing can block) or "not readable". Nothing when it can be.
std::optional<QString> readableFileProblem(const QString& path);

// The bytes of the regular file at `path`, at most `maxBytes` of them. Nothing, with the reason,
// for what is not a regular file (a FIFO or a device is never read, so nothing blocks or runs
// out of memory), for a larger file ("larger than 64 MiB") and for an empty one.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error);

} // namespace sorvane
