/*
 * Tries the folders in list order, the installed one first, and returns the first regular file as
 * a canonical path, so no symbolic link or ".." remains in what callers open.
 */
#include "app/ExampleDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sorvane {

QString exampleDocumentPath() {
    const QString name = QStringLiteral("pump.sorvane");
    const QStringList folders{QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../share/sorvane/examples"),
                              QStringLiteral(SORVANE_SOURCE_EXAMPLES_DIR)};
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder), name);
        if (candidate.isFile())
            return candidate.canonicalFilePath();
    }
    return {};
}

} // namespace sorvane
