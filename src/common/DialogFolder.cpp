/*
 * Stores the last dialog folder in the settings and reads it back, checking that it still exists.
 */
#include "common/DialogFolder.h"

#include <QFileInfo>
#include <QSettings>

namespace sorvane {

namespace {

const char* const kKey = "dialogs/lastFolder";

} // namespace

QString lastDialogFolder() {
    const QString folder = QSettings().value(QLatin1String(kKey)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberDialogFolder(const QString& chosenFile) {
    // A cancelled dialog gives an empty name, which must not replace the stored folder.
    if (!chosenFile.isEmpty())
        QSettings().setValue(QLatin1String(kKey), QFileInfo(chosenFile).absolutePath());
}

} // namespace sorvane
