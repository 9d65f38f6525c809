/*
 * Writes a run's whole table as CSV, gathering text in a buffer that goes to the file in large
 * pieces, so memory use does not grow with the number of rows.
 */
#include "batch/ResultsCsv.h"

#include "batch/BatchResults.h"
#include "common/NumberText.h"

#include "common/SafeFile.h"
#include "results/SliceCsv.h"

namespace sorvane {

namespace {

constexpr qsizetype flushSize = qsizetype(1) << 20;

bool writeOut(SafeFile& file, QByteArray& buffer, QString* error) {
    if (!file.write(buffer)) {
        if (error)
            *error = file.reason();
        return false;
    }
    // Cleared only after a successful write, so the next piece starts empty and no row is written
    // twice.
    buffer.clear();
    return true;
}

} // namespace

bool writeResultsCsv(const BatchResults& results, SafeFile& file, QString* error) {
    const auto& independent = results.independentVariables().variables;
    const auto& dependent = results.dependentVariables();
    const SimulationData& data = results.simulationData();

    QStringList header;
    for (const IndependentVariable& variable : independent)
        header << csvText(variable.name());
    for (const DependentVariable& variable : dependent)
        header << csvText(variable.name());
    QByteArray buffer = header.join(QLatin1Char(',')).toUtf8() + '\n';

    const uint32_t columns = data.nColumns;
    for (uint32_t row = 0; row < data.nRowsOfData; ++row) {
        bool first = true;
        auto field = [&](float value) {
            if (!first)
                buffer += ',';
            first = false;
            buffer += floatText(value).toLatin1();
        };
        for (const IndependentVariable& variable : independent)
            field(variable.value(variable.valueIndex(row)));
        // Values follow the data's columns while the header follows the dependent variables, so
        // both must agree in number and order for the names to fit.
        for (uint32_t column = 0; column < columns; ++column)
            field(data.value(row, column));
        buffer += '\n';
        if (buffer.size() >= flushSize && !writeOut(file, buffer, error))
            return false;
    }
    // Writes what is left below the flush size; for a run without rows, that is the header alone.
    return writeOut(file, buffer, error);
}

} // namespace sorvane
