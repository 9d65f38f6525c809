#pragma once

#include "document/SettingsRecord.h"

#include <QList>

namespace sorvane {

struct RowMoveResult {
    RowList rows;              // the list after the move
    QList<int> movedPositions; // where the moved rows now are, in order
};

// The row numbers in ascending order, each once.
QList<int> sortedUnique(QList<int> rows);

// Moves the rows at `indexes` (any order, duplicates ignored) so that they land, in their
// original order, above the row that was at `dropRow`. A drop row at or past the end appends.
// Nothing when an index lies outside the list.
std::optional<RowMoveResult> moveRows(const RowList& rows, QList<int> indexes, int dropRow);

} // namespace sorvane
