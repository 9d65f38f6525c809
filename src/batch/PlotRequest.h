#pragma once

#include "results/IndependentVariable.h"
#include "results/PlotSetup.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvane {

struct DependentVariableList;
struct IndependentVariableList;

// The plot choices as given on the command line.
struct PlotRequest {
    QStringList axes;     // one or two independent variables, horizontal slot first
    QStringList holds;    // "NAME=VALUE"
    QStringList includes; // "NAME" or "NAME:SCALE"; none given includes every variable at scale 1
};

// The choices applied to a run's variables, as the plot tab leaves them.
struct PlotSelection {
    std::vector<IndependentVariable> independent;
    std::vector<PlotSurfaceChoice> dependent;
};

// Gives the first axis code 1 and the second code 2 through the function chooser's rule, sets
// held values and marks the included dependent variables with their scales. A variable may be
// named by its name, by its port path with or without the leading slash, or by its last path
// component when no other variable shares it. Nothing, with a reason, for an unknown name, a
// value that is not a number or lies outside its variable's range, a held axis, or a variable
// given twice.
std::optional<PlotSelection> selectPlot(const PlotRequest& request,
                                        const IndependentVariableList& independent,
                                        const DependentVariableList& dependent, QString* error);

// "WxH" with both sides from 1 to maxImageSide.
constexpr int maxImageSide = 8192;
std::optional<QSize> parseImageSize(const QString& text, QString* error);

// The position of `name` among `names` by the naming rules above; -1 when it names none or, by
// its last component alone, several.
qsizetype findVariable(const QStringList& names, const QString& name);

} // namespace sorvane
