#pragma once

#include <QStringList>

namespace sorvane {

// resave IN OUT: reads a simulation document and writes it again.
int resaveCommand(const QStringList& arguments);

} // namespace sorvane
