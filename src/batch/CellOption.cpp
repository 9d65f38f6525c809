#include "batch/CellOption.h"

#include "results/GridCells.h"
#include "run/RunResults.h"

namespace sorvane {

QCommandLineOption cellOption() {
    return QCommandLineOption(QStringLiteral("cell"),
                              QStringLiteral("For a model on a grid: the values of the cell at "
                                             "coordinates R,C (as the initialisation rows name "
                                             "them, from 0) instead of the sum of all cells."),
                              QStringLiteral("R,C"));
}

bool applyCellOption(const QString& text, RunResults& results, QString* error) {
    if (text.isEmpty())
        return true;
    const std::optional<GridCell> cell = parseGridCell(text);
    const auto failWith = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!cell)
        return failWith(QStringLiteral("--cell \"%1\" is not two whole numbers R,C").arg(text));
    if (!results.cells().isGrid())
        return failWith(QStringLiteral("--cell: this model has a single cell; its values are "
                                       "plotted without one"));
    QString why;
    if (!results.chooseCell(cell, &why))
        return failWith(QStringLiteral("--cell: %1").arg(why));
    return true;
}

} // namespace sorvane
