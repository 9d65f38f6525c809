#pragma once

#include "results/IndependentVariable.h"
#include "results/PlotSelection.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvane {

class DependentVariable;
struct IndependentVariableList;

// The plot choices as given on the command line.
struct PlotRequest {
    QStringList axes;      // one or two independent variables, in any order
    QStringList holds;     // "NAME=VALUE"
    QStringList includes;  // "NAME" or "NAME:SCALE"; none given includes every variable at scale 1
    bool swapAxes = false; // the later of the two axis variables (in the run's order) runs across
};

// Makes the choices in `selection` (the plot tab's choices over a run's variables) as a user
// would in the window: the first axis takes code 1 and the second code 2 through the function
// chooser (which of them runs across follows the run's order of the variables, as in the window,
// unless `swapAxes`), a held variable is set to the value nearest VALUE, and the included dependent
// variables get their scales. A variable may be named by its name, by its port path with or
// without the leading slash, or by its last path component when no other variable shares it.
// False, with a reason, for an unknown name, a value that is not a number or lies outside its
// variable's range, a held axis, or a variable given twice.
bool selectPlot(const PlotRequest& request, const IndependentVariableList& independent,
                const std::vector<DependentVariable>& dependent, PlotSelection& selection,
                QString* error);

// "WxH" with both sides from 1 to maxImageSide.
constexpr int maxImageSide = 8192;
std::optional<QSize> parseImageSize(const QString& text, QString* error);

// The position of `name` among `names` by the naming rules above; -1 when it names none or, by
// its last component alone, several.
qsizetype findVariable(const QStringList& names, const QString& name);

// The value index nearest `value` among the variable's values.
uint32_t nearestValueIndex(const IndependentVariable& variable, float value);

} // namespace sorvane
