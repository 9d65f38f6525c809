/*
 * Presents the store's waves as table rows, reading names and sizes straight from the store and
 * the statistics from a cache. The store's two signals bracket a model reset, and the cache is
 * rebuilt inside it, so views see rows and statistics that belong together.
 */
#include "ostra/window/WaveListModel.h"

#include "common/NumberText.h"
#include "ostra/WaveStore.h"

#include <QFileInfo>

namespace sorvane::ostra {

WaveListModel::WaveListModel(const WaveStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {
    connect(&store, &WaveStore::aboutToChange, this, [this] { beginResetModel(); });
    connect(&store, &WaveStore::changed, this, [this] {
        // Must precede endResetModel, upon which views start reading cells again.
        refreshStatistics();
        endResetModel();
    });
    // The store may already hold waves when the model is created, and no signal would come for
    // those.
    refreshStatistics();
}

void WaveListModel::refreshStatistics() {
    // Painting asks for every cell again and again; a wave may hold millions of points.
    statistics_.clear();
    for (const Wave& wave : store_.waves())
        statistics_.push_back(statisticsOf(wave.values));
}

int WaveListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(store_.waves().size());
}

int WaveListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WaveListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= store_.waves().size())
        return {};
    const Wave& wave = store_.waves()[std::size_t(index.row())];
    if (role == Qt::ToolTipRole && index.column() == Source)
        return fullOriginOf(wave);
    // Relies on the numeric columns, from Points on, coming last in Column.
    if (role == Qt::TextAlignmentRole && index.column() >= Points)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const WaveStatistics& statistics = statistics_[std::size_t(index.row())];
    switch (index.column()) {
    case Name:
        return wave.name;
    case Source:
        return originOf(wave);
    case Points:
        return qulonglong(wave.values.size());
    case Minimum:
        // A wave without statistics shows blank cells instead of numbers that mean nothing.
        return statistics.empty ? QString() : floatText(statistics.minimum);
    case Maximum:
        return statistics.empty ? QString() : floatText(statistics.maximum);
    case Mean:
        // Seven significant digits: 1234.56789 shows as 1234.568.
        return statistics.empty ? QString() : QString::number(statistics.mean, 'g', 7);
    default:
        return {};
    }
}

QVariant WaveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Must follow the order of Column, whose ColumnCount bounds the index; a new column needs a
    // title here.
    static const char* const titles[] = {"Name", "Source", "Points", "Minimum", "Maximum", "Mean"};
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

} // namespace sorvane::ostra
