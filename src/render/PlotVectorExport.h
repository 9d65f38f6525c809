#pragma once

#include "render/OffscreenPlot.h"

#include <QSize>
#include <QString>

namespace sorvane {

enum class VectorFormat { Svg, Pdf };

// Writes a plot as a vector picture of `size` (pixels, one point each in PDF) on the inputs'
// background: a 2-D plot's curves as paths, a 3-D plot's surfaces as one picture embedded at that
// size; the grid, axes and ticks as lines, and numbers, titles and legend as text. The file is
// written whole or left as it was. False with a reason for an empty plot or a failed write.
bool writeVectorPlot(const PlotInputs& inputs, QSize size, const QString& path, VectorFormat format,
                     QString* error = nullptr);

// The format a file name asks for by its suffix (.svg or .pdf); none for any other.
std::optional<VectorFormat> vectorFormatFor(const QString& path);

} // namespace sorvane
