#pragma once

#include "render/OffscreenPlot.h"
#include "results/PlotSetup.h"

#include <QStringList>

namespace sorvane {

// plot DOC --axis NAME [--axis NAME] [--hold NAME=VALUE …] [--include NAME[:SCALE] …]
//      [--size WxH] [--rotation DEG] --png FILE: the plot the window would show for those
// choices, drawn offscreen by the plot view's renderer and written as PNG.
int plotCommand(const QStringList& arguments);

// What the plot view is given for a set-up, as the window hands it over: the standard camera
// and light (a fresh view), turned by `rotation` degrees about the vertical axis.
PlotInputs plotInputsFor(const PlotSetup& setup, float rotation);

// The plot command needs a platform that can create an OpenGL context. Gives a reason when
// there is plainly none (no display and no platform chosen), before Qt would abort on it.
QString plotPlatformProblem();

} // namespace sorvane
