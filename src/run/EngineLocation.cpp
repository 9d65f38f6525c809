/*
 * Looks for an executable by name in a short list of folders and returns the absolute path of the
 * first match, so the order of the list decides.
 */
#include "run/EngineLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace sorvane::EngineLocation {

std::optional<QString> findExecutableIn(const QString& name, const QStringList& directories) {
    for (const QString& directory : directories) {
        const QFileInfo candidate(QDir(directory).filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> pathForAuxiliaryExecutable(const QString& name) {
    const QString own = QCoreApplication::applicationDirPath();
    // An empty path would make QDir mean the current directory, so the search stops here.
    if (own.isEmpty())
        return std::nullopt;
    return findExecutableIn(name, {own, QDir(own).filePath(QStringLiteral("../libexec/sorvane"))});
}

} // namespace sorvane::EngineLocation
