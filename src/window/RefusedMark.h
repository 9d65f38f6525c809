#pragma once

#include <QColor>

namespace sorvane {

// The tint of a cell or field that holds a value the run would refuse.
inline QColor refusedCellTint() {
    return QColor(255, 214, 214);
}

// The tint of a cell or field whose value the run takes in a way worth a hint (not refused).
inline QColor hintCellTint() {
    return QColor(255, 244, 204);
}

} // namespace sorvane
