#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace sorvane {

// The SHA-256 of a file's bytes as lower-case hex, read in blocks so any size fits; nothing, with
// the reason, when the file cannot be read.
std::optional<QString> fileSha256(const QString& path, QString* error = nullptr);
QString bytesSha256(QByteArrayView bytes);

} // namespace sorvane
