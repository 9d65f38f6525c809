#pragma once

#include <QString>

namespace sorvane {

// The folder the last file dialog left off in, kept between sessions, so that the next Open or
// Save As starts there; empty before any, or when that folder is gone.
QString lastDialogFolder();
// Remembers the folder of a file the user chose in a dialog.
void rememberDialogFolder(const QString& chosenFile);

} // namespace sorvane
