/*
 * Turns a simulation document into the setup the engine runs from. The record read from the file
 * becomes a settings reading, which is checked before its numbers are converted, and the first
 * problem found ends the reading with an EngineError. Paths are resolved against the document's
 * folder, and mere hints are kept as warnings. The independent variables are built from the record
 * itself, the rest from the reading.
 */
#include "engine/SimulationSetup.h"

#include "common/MemoryLimits.h"
#include "document/ModelPaths.h"
#include "document/SettingsCheck.h"
#include "document/SimulationFile.h"
#include "engine/EngineError.h"

#include <QFileInfo>

namespace sorvane {
namespace {

// Reads what the rules have found sound: every required value a number, the grid whole numbers
// from 1, each initialization's cell inside the grid.
void readGrid(const SettingsReading& reading, SimulationSetup& setup) {
    setup.nx = static_cast<uint32_t>(reading.grid.first.value);
    setup.ny = static_cast<uint32_t>(reading.grid.second.value);
    // Refused here, before a caller can size anything by the grid.
    if (const auto refusal = MemoryLimits::ofThisMachine().refuseGrid(setup.nx, setup.ny))
        throw EngineError(*refusal);
}

void readRows(const SettingsReading& reading, SimulationSetup& setup) {
    // Counts the outputs without a file too, so that `row` stays the document's own: with the
    // second of three paths blank, the files kept have rows 0 and 2.
    int row = -1;
    for (const SettingsReading::Output& output : reading.outputs) {
        ++row;
        if (output.outputPath.trimmed().isEmpty())
            continue;
        setup.outputFiles.push_back(
            {output.portPath, resolveModelPath(output.outputPath, setup.documentPath), row});
    }
    for (const SettingsReading::Initialization& row : reading.initializations) {
        const auto cx = static_cast<uint32_t>(row.coordinates.first.value);
        const auto cy = static_cast<uint32_t>(row.coordinates.second.value);
        // Cells are numbered along x first: with `nx` 4, the coordinates (1, 2) give cell 1 + 4 ×
        // 2 = 9.
        setup.initializations.push_back({row.portPath, cx + setup.nx * cy, row.value.value});
    }
    for (const SettingsReading::Stepper& row : reading.steppers)
        setup.stepperPaths.push_back(row.portPath);
}

} // namespace

uint32_t SimulationSetup::runCount() const {
    uint64_t runs = 1;
    // Leaves out the last variable, the day: steppers of 3 and 4 values make 12 runs, and no
    // steppers make one. Writing `i + 1 < size` rather than `i < size - 1` keeps an empty list
    // from wrapping.
    for (std::size_t i = 0; i + 1 < independent.variables.size(); ++i)
        runs *= independent.variables[i].stridesPerCycle();
    return static_cast<uint32_t>(runs);
}

SimulationSetup SimulationSetup::read(const QString& path) {
    QString error;
    const SettingsRecordPtr record = SimulationFile::readFile(path, &error);
    if (!record)
        throw EngineError(QStringLiteral("cannot read the simulation document %1: %2")
                              .arg(path, error.isEmpty() ? QStringLiteral("unreadable") : error));
    SimulationSetup setup;
    // Set before any path is resolved, since the model's and the output files' paths are resolved
    // against it.
    setup.documentPath = QFileInfo(path).absoluteFilePath();

    // The window's marks and the batch tool's refusals come from the same rules, in the same
    // words.
    const SettingsReading reading = SettingsReading::of(record->values());
    const std::vector<SettingProblem> problems = checkSettings(reading);
    if (!problems.empty())
        throw EngineError(problems.front().message);
    for (const SettingProblem& hint : settingHints(reading))
        setup.warnings.push_back(hint.message);

    setup.modelPath = resolveModelPath(reading.modelPath, setup.documentPath);
    auto independent = constructIndependentVariables(*record, &error);
    if (!independent)
        throw EngineError(error);
    setup.independent = std::move(*independent);
    setup.stepsPerDay = reading.stepsPerDay.value;
    // The conversions to whole numbers, here and in the helpers, rely on the check above having
    // passed.
    setup.reportStep = static_cast<uint32_t>(reading.reportStep.value);

    // The grid comes before the rows, because an initialization's cell number is worked out from
    // `nx`.
    readGrid(reading, setup);
    readRows(reading, setup);
    // A run of many runs times many cells must still be a run the engine can finish and hold.
    if (uint64_t(setup.independent.nRowsOfData) * setup.cellCount() > (uint64_t(1) << 32))
        throw EngineError(QStringLiteral("%1 rows of %2 cells are more values than the engine "
                                         "writes")
                              .arg(setup.independent.nRowsOfData)
                              .arg(setup.cellCount()));
    return setup;
}

} // namespace sorvane
