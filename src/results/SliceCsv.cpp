/*
 * Turns the slice a plot shows into CSV text and saves it. The plot setup is first split into axis
 * variables, held variables and included outputs, and it is refused with a reason if these do not
 * fit together or do not fit the results. The index set then names the results row of each point,
 * and each row becomes one line. Writing starts only once the whole text exists, so a refused
 * export never opens the file.
 */
#include "results/SliceCsv.h"

#include "common/FailWith.h"
#include "common/NumberText.h"
#include "common/SafeFile.h"
#include "results/CurrentIndexSet.h"
#include "results/SimulationData.h"

#include <optional>

namespace sorvane {

QString csvText(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QString> sliceCsv(const PlotSetupInput& input, QString* error) {
    std::vector<const IndependentVariable*> axes;
    QStringList held;
    for (const IndependentVariable& v : input.independentVariables) {
        if (isAxisFunction(v.function()))
            axes.push_back(&v);
        else
            held << QStringLiteral("%1 = %2").arg(v.name(), floatText(v.constant()));
    }
    if (axes.empty())
        return failWith<std::optional<QString>>(
            error, QStringLiteral("Choose an axis variable to export its slice."));
    if (axes.size() > 2)
        return failWith<std::optional<QString>>(
            error, QStringLiteral("Choose at most two axis variables."));
    // The slice runs as the picture does: the horizontal axis variable first.
    if (input.swapAxes && axes.size() == 2)
        std::swap(axes[0], axes[1]);
    std::vector<size_t> columns;
    QStringList header;
    for (const IndependentVariable* axis : axes)
        header << csvText(axis->name());
    for (size_t c = 0; c < input.dependentVariables.size(); ++c) {
        if (input.dependentVariables[c].included) {
            // The place in dependentVariables also serves as the column in the results, which is
            // why the two counts must be equal below.
            columns.push_back(c);
            header << csvText(input.dependentVariables[c].name);
        }
    }
    if (columns.empty())
        return failWith<std::optional<QString>>(
            error, QStringLiteral("Include an output to export its slice."));
    const SimulationData* data = input.data;
    if (!data || data->nColumns != input.dependentVariables.size())
        return failWith<std::optional<QString>>(
            error, QStringLiteral("There are no results for these variables; run the "
                                  "simulation first."));

    // Takes the same swapAxes as the swap above, so that the order of the points agrees with
    // axes[0] and axes[1].
    const IndexSet indices = makeSliceIndexSet(input.independentVariables, input.swapAxes);
    const uint32_t depthCount = axes.size() == 2 ? axes[1]->stridesPerCycle() : 1;
    // Multiplied in 64 bits so that two large counts cannot wrap. If depthCount is 0, only an
    // empty index set passes the check, so the loop never divides by it.
    const uint64_t expected = uint64_t{axes[0]->stridesPerCycle()} * depthCount;
    if (indices.size() != expected)
        return failWith<std::optional<QString>>(
            error, QStringLiteral("The slice does not match the results; run the "
                                  "simulation again."));
    QString text;
    text += QStringLiteral("# held: %1")
                .arg(held.isEmpty() ? QStringLiteral("none") : held.join(QStringLiteral(", ")));
    // What the outputs' numbers are, for a model on a grid.
    if (data->cells.isGrid())
        text += QStringLiteral("; outputs: %1").arg(data->cells.description());
    text += QLatin1Char('\n');
    text += header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (size_t p = 0; p < indices.size(); ++p) {
        const uint32_t row = indices[p];
        // value() does no bounds check, so the whole row must lie inside the values: row 2 of 3
        // columns needs 2 × 3 + 3 = 9 of them.
        if (row >= data->nRowsOfData ||
            uint64_t{row} * data->nColumns + data->nColumns > data->values.size())
            return failWith<std::optional<QString>>(
                error, QStringLiteral("The results in memory do not match this run; run "
                                      "it again to export."));
        QStringList fields;
        // The depth position runs fastest: with depthCount 5, point 7 is horizontal position 1 and
        // depth position 2. With one axis depthCount is 1, so p itself is the position.
        fields << floatText(axes[0]->value(static_cast<uint32_t>(p / depthCount)));
        if (axes.size() == 2)
            fields << floatText(axes[1]->value(static_cast<uint32_t>(p % depthCount)));
        for (size_t c : columns)
            fields << floatText(data->value(row, static_cast<uint32_t>(c)));
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

bool writeSliceCsv(const PlotSetupInput& input, const QString& path, QString* error) {
    const std::optional<QString> text = sliceCsv(input, error);
    if (!text)
        return false;
    SafeFile file(path);
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    if (file.open() && file.write(text->toUtf8()) && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("“%1” could not be written: %2").arg(path, file.reason());
    return false;
}

} // namespace sorvane
