#pragma once

#include "ostra/Wave.h"

#include <QAbstractTableModel>

#include <vector>

namespace sorvane::ostra {

// The values of the selected waves side by side, one row a point.
class WaveValuesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The waves must stay alive until the next call (the store's waves do, between changes).
    void setWaves(std::vector<const Wave*> waves);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<const Wave*> waves_;
    std::size_t rows_ = 0;
};

} // namespace sorvane::ostra
