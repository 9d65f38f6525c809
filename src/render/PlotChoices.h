#pragma once

#include "results/PlotSetup.h"
#include "results/SurfaceRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// Function codes of an independent variable in the plot.
enum PlotFunction : int { Held = 0, AxisOne = 1, AxisTwo = 2 };

// What the plot tab shows of one independent variable: its values are start + i × step for
// i = 0 … count − 1.
struct IndependentVariableChoice {
    QString name;
    float start = 0.0f;
    float step = 0.0f;
    uint32_t count = 0;
    int function = Held;
    float constant = 0.0f; // the held value
};

// What the plot tab shows of one dependent variable.
struct DependentVariableChoice {
    QString name;
    PlotColor color;
    bool include = false;
    float scale = 1.0f;
};

// One plot to show, as the set-up computation hands it over. The data are copied at once.
struct PlotPicture {
    uint32_t dimensions = 0;
    std::span<const float> data;
    std::vector<SurfaceRange> ranges;
    std::vector<PlotColor> colors;
    QStringList labels;      // the axis variables' names, horizontal first
    QStringList legendNames; // one name per range, in range order
    PlotAnnotation annotation;
    bool resetCamera = false;

    // The picture of a set-up result; it refers to the set-up's vertex storage.
    static PlotPicture of(const PlotSetup& setup);
};

} // namespace sorvane
