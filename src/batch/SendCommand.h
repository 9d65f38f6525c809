#pragma once

#include <QStringList>

namespace sorvane {

// send DOC: hands the files of the document's last run to Ostra, as the window's Send To Ostra
// does.
int sendCommand(const QStringList& arguments);

} // namespace sorvane
