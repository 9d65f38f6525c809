#pragma once

#include <QColor>

namespace sorvane {

// The tint of a cell or field that holds a value the run would refuse.
inline QColor refusedCellTint() {
    return QColor(255, 214, 214);
}

} // namespace sorvane
