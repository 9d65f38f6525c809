#pragma once

#include <QCommandLineOption>
#include <QString>

namespace sorvane {

class RunResults;

// `--cell R,C`: the numbers of one cell of a model on a grid instead of the sum of its cells.
QCommandLineOption cellOption();

// Reads the results again for the cell `text` names ("R,C", the coordinates the initialisation
// rows use); an empty text keeps the sum. False, with a reason, for a text that is not a cell,
// a cell outside the grid, or a model of a single cell.
bool applyCellOption(const QString& text, RunResults& results, QString* error);

} // namespace sorvane
