#pragma once

#include "ostra/Wave.h"

#include <QAbstractTableModel>

#include <vector>

namespace sorvane::ostra {

class WaveStore;

// The imported waves, one a row: name, source file, points, minimum, maximum, mean.
class WaveListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Source, Points, Minimum, Maximum, Mean, ColumnCount };

    explicit WaveListModel(const WaveStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refreshStatistics();

    const WaveStore& store_;
    std::vector<WaveStatistics> statistics_; // parallel to the store's waves
};

} // namespace sorvane::ostra
