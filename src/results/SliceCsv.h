#pragma once

#include "results/PlotSetup.h"

#include <QString>

namespace sorvane {

// The slice the plot shows, as comma-separated values: a comment line with the held variables'
// values, a header naming the axis variable(s) and the plotted outputs, then one line per point
// of the slice (the horizontal axis's values outermost) with each output's value as recorded
// (its plot scale is not applied). Numbers are in their shortest exact form. Nothing, with a
// reason in `error`, when there is no axis, no plotted output or no data for these variables.
std::optional<QString> sliceCsv(const PlotSetupInput& input, QString* error = nullptr);

// Writes sliceCsv to `path` whole, or leaves the file as it was; false with a reason.
bool writeSliceCsv(const PlotSetupInput& input, const QString& path, QString* error = nullptr);

// A field as CSV text: quoted (with inner quotes doubled) when it holds a comma, a quote or a
// line break.
QString csvText(const QString& text);

} // namespace sorvane
