#pragma once

#include <QColor>

namespace sorvane {

// The GL state every plot frame starts from, whatever its dimensions: line width and smoothing,
// blending, the light and material of the surfaces, depth test. Once per context, current.
void preparePlotContext();

// Clears colour and depth, the colour to `color` with an opaque alpha.
void clearTo(const QColor& color);

// The current colour for the fixed-function lines that follow.
void setGLColor(const QColor& color);

} // namespace sorvane
