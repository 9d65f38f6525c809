#pragma once

#include "render/OffscreenPlot.h"

#include <QSize>
#include <QString>

namespace sorvane {

enum class VectorFormat { Svg, Pdf };

// Writes a 2-D plot as a vector picture of `size` (pixels, one point each in PDF): curves as
// paths, the grid, axes and ticks as lines, and numbers, titles and legend as text. The file is
// written whole or left as it was. False with a reason for a 3-D plot, an empty one or a failed
// write.
bool writeVectorPlot(const PlotInputs& inputs, QSize size, const QString& path, VectorFormat format,
                     QString* error = nullptr);

// The format a file name asks for by its suffix (.svg or .pdf); none for any other.
std::optional<VectorFormat> vectorFormatFor(const QString& path);

} // namespace sorvane
