#pragma once

#include "results/SurfaceRange.h"

#include <QString>
#include <vector>

namespace sorvane {

// One axis of a plot: its title and the linear map between the values it shows and the
// normalised coordinate the geometry puts them at.
struct AxisScale {
    QString title;     // the whole name (a port path, "day", "value" or an output's label)
    QString lastPart;  // the title's last path component, for when the whole does not fit
    double low = 0.0;  // the value at normLow
    double high = 1.0; // the value at normHigh
    double normLow = -1.0;
    double normHigh = 1.0;

    double valueAt(double coordinate) const;
    double coordinateOf(double value) const;
};

// One line of the legend: the output's colour and label, with its scale factor when it is not 1
// ("flow × 10").
struct LegendEntry {
    QString name;
    float scale = 1.0f;
    PlotColor color;
    QString text() const;
};

// What the picture needs to carry numbers and names: the horizontal axis, the depth axis (3-D
// only), the value axis and the legend. Empty before a plot is set up.
struct PlotAnnotation {
    bool present = false;
    bool hasDepth = false;
    AxisScale horizontal;
    AxisScale depth;
    AxisScale value;
    std::vector<LegendEntry> legend;

    friend bool operator==(const PlotAnnotation&, const PlotAnnotation&);
};

bool operator==(const AxisScale&, const AxisScale&);
bool operator==(const LegendEntry&, const LegendEntry&);

// The last component of a port path ("rate" for "/Field/rate"); the text itself without a slash.
QString lastPathPart(const QString& path);

} // namespace sorvane
