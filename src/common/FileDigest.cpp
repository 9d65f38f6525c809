/*
 * Computes SHA-256 digests of files and of bytes in memory, each as 64 hex digits.
 */
#include "common/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>

namespace sorvane {

std::optional<QString> fileSha256(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // False when reading fails part-way, so a partly read file gives no digest.
    if (!hash.addData(&file)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString bytesSha256(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace sorvane
