#pragma once

#include "results/SurfaceRange.h"

#include <QLabel>
#include <QStringList>

#include <vector>

namespace sorvane {

// Names each drawn variable in its colour.
class PlotLegend : public QLabel {
    Q_OBJECT
public:
    explicit PlotLegend(QWidget* parent = nullptr);

    void setEntries(const QStringList& names, const std::vector<PlotColor>& colors);
    void clear();
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
};

} // namespace sorvane
