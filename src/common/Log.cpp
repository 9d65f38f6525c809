/*
 * Writes a line through qInfo, without the quotes QDebug would add.
 */
#include "common/Log.h"

#include <QDebug>

namespace sorvane {

void logLine(const QString& line) {
    qInfo().noquote() << line;
}

} // namespace sorvane
