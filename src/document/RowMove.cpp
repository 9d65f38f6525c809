/*
 * Reorders a list by splitting it into moved and remaining rows, then joining them again at the
 * drop position.
 */
#include "document/RowMove.h"

#include <algorithm>

namespace sorvane {

QList<int> sortedUnique(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::optional<RowMoveResult> moveRows(const RowList& rows, QList<int> indexes, int dropRow) {
    indexes = sortedUnique(std::move(indexes));
    // The indexes are sorted, so checking the first and last covers them all.
    if (indexes.isEmpty() || indexes.front() < 0 || indexes.back() >= rows.size())
        return std::nullopt;

    RowList moved;
    RowList remaining;
    int movedAbove = 0;
    for (int i = 0, next = 0; i < rows.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            moved.append(rows[i]);
            if (i < dropRow)
                ++movedAbove;
            ++next;
        } else {
            remaining.append(rows[i]);
        }
    }
    // `dropRow` counts rows of the old list, so the moved rows above it are subtracted. Moving 0
    // and 2 of A B C D to drop row 3 gives 3 - 2 = 1: B, then A C, then D.
    const int position = std::clamp(dropRow - movedAbove, 0, static_cast<int>(remaining.size()));
    RowMoveResult result;
    result.rows = remaining.mid(0, position) + moved + remaining.mid(position);
    for (int i = 0; i < moved.size(); ++i)
        result.movedPositions.append(position + i);
    return result;
}

} // namespace sorvane
