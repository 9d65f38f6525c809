#pragma once

#include <QString>

#include <optional>

namespace sorvane {

// Why `path` cannot be read as a document: "no such file", "not a file" (a directory, a FIFO, a
// device: never opened, so nothing can block) or "not readable". Nothing when it can be.
std::optional<QString> readableFileProblem(const QString& path);

} // namespace sorvane
