#include "common/ReadableFile.h"

#include <QFileInfo>

namespace sorvane {

std::optional<QString> readableFileProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a file");
    if (!info.isReadable())
        return QStringLiteral("not readable");
    return std::nullopt;
}

} // namespace sorvane
