/*
 * Presents a list of waves as a read-only table, one column a wave and one row a point. setWaves
 * replaces the list and measures the longest wave inside a model reset, so attached views drop
 * their old indexes before they ask again. data and headerData then read straight through the kept
 * pointers.
 */
#include "ostra/window/WaveValuesModel.h"

#include "common/NumberText.h"

#include <algorithm>

namespace sorvane::ostra {

void WaveValuesModel::setWaves(std::vector<const Wave*> waves) {
    beginResetModel();
    waves_ = std::move(waves);
    rows_ = 0;
    // Waves of 3 and 5 values give 5 rows, and data answers rows 3 and 4 of the shorter one with
    // an empty string.
    for (const Wave* wave : waves_)
        rows_ = std::max(rows_, wave->values.size());
    endResetModel();
}

int WaveValuesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(std::min<std::size_t>(rows_, std::size_t(INT32_MAX)));
}

int WaveValuesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(waves_.size());
}

QVariant WaveValuesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.column()) >= waves_.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const Wave& wave = *waves_[std::size_t(index.column())];
    const auto row = std::size_t(index.row());
    return row < wave.values.size() ? floatText(wave.values[row]) : QString();
}

QVariant WaveValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Vertical)
        return section; // the row, counted from 0 as in the files
    if (orientation == Qt::Horizontal && section >= 0 && std::size_t(section) < waves_.size()) {
        if (role == Qt::DisplayRole)
            return waves_[std::size_t(section)]->name;
        if (role == Qt::ToolTipRole)
            return waves_[std::size_t(section)]->source;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace sorvane::ostra
