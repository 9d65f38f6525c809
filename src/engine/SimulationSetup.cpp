#include "engine/SimulationSetup.h"

#include "common/MemoryLimits.h"
#include "common/NumberText.h"
#include "document/ModelPaths.h"
#include "document/SimulationFile.h"
#include "engine/EngineError.h"

#include <QFileInfo>

#include <cmath>

namespace sorvane {
namespace {

// A setting that must be a whole number at least `minimum`.
uint32_t wholeNumber(float value, uint32_t minimum, uint32_t maximum, const QString& what) {
    if (!std::isfinite(value) || value != std::floor(value) || value < float(minimum) ||
        value > float(maximum))
        throw EngineError(QStringLiteral("%1 must be a whole number from %2 to %3, not %4")
                              .arg(what)
                              .arg(minimum)
                              .arg(maximum)
                              .arg(floatText(value)));
    return static_cast<uint32_t>(value);
}

QString rowText(const Row& row, const char* key) {
    return recordText(row.value(QLatin1String(key)));
}

void readGrid(const SettingsRecord& record, SimulationSetup& setup) {
    const auto [x, y] = pairFromText(record.text(QStringLiteral("dimensions")));
    setup.nx = wholeNumber(x, 1, SimulationSetup::maxGridSide, QStringLiteral("the grid's width"));
    setup.ny = wholeNumber(y, 1, SimulationSetup::maxGridSide, QStringLiteral("the grid's height"));
    if (const auto refusal = MemoryLimits::ofThisMachine().refuseGrid(setup.nx, setup.ny))
        throw EngineError(*refusal);
}

void readRows(const SettingsRecord& record, SimulationSetup& setup) {
    const QString folderOf = setup.documentPath;
    int number = 0;
    for (const QVariant& item : record.rows(QStringLiteral("outputs"))) {
        ++number;
        const Row row = item.toMap();
        const QString file = rowText(row, "outputPath");
        if (file.isEmpty())
            continue;
        const QString port = rowText(row, "portPath");
        if (port.isEmpty())
            throw EngineError(QStringLiteral("output row %1 names the file %2 but no port")
                                  .arg(number)
                                  .arg(file));
        setup.outputFiles.push_back({port, resolveModelPath(file, folderOf), number - 1});
    }
    number = 0;
    for (const QVariant& item : record.rows(QStringLiteral("initializations"))) {
        ++number;
        const Row row = item.toMap();
        const QString port = rowText(row, "portPath");
        if (port.isEmpty())
            throw EngineError(QStringLiteral("initialization row %1 names no port").arg(number));
        const QString what =
            QStringLiteral("the x coordinate of the initialization of %1").arg(port);
        const auto [x, y] = pairFromText(rowText(row, "coordinates"));
        const uint32_t cx = wholeNumber(x, 0, setup.nx - 1, what);
        const uint32_t cy =
            wholeNumber(y, 0, setup.ny - 1,
                        QStringLiteral("the y coordinate of the initialization of %1").arg(port));
        const float value = recordNumber(row.value(QStringLiteral("value")));
        if (!std::isfinite(value))
            throw EngineError(
                QStringLiteral("the initialization of %1 has no finite value").arg(port));
        setup.initializations.push_back({port, cx + setup.nx * cy, value});
    }
    number = 0;
    for (const QVariant& item : record.rows(QStringLiteral("steppers"))) {
        ++number;
        const QString port = rowText(item.toMap(), "portPath");
        if (port.isEmpty())
            throw EngineError(QStringLiteral("stepper row %1 names no port").arg(number));
        setup.stepperPaths.push_back(port);
    }
}

} // namespace

uint32_t SimulationSetup::runCount() const {
    uint64_t runs = 1;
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
    setup.documentPath = QFileInfo(path).absoluteFilePath();

    setup.modelPath =
        resolveModelPath(record->text(QStringLiteral("modelPath")).trimmed(), setup.documentPath);
    if (setup.modelPath.isEmpty())
        throw EngineError(
            QStringLiteral("the simulation document %1 names no model document").arg(path));

    auto independent = constructIndependentVariables(*record, &error);
    if (!independent)
        throw EngineError(error);
    setup.independent = std::move(*independent);
    setup.stepsPerDay = recordNumber(record->value(QStringLiteral("stepsPerDay")));
    setup.reportStep = wholeNumber(recordNumber(record->value(QStringLiteral("reportStep"))), 1,
                                   maxReportStep, QStringLiteral("the report step"));

    readGrid(*record, setup);
    readRows(*record, setup);
    // A run of many runs times many cells must still be a run the engine can finish and hold.
    if (uint64_t(setup.independent.nRowsOfData) * setup.cellCount() > (uint64_t(1) << 32))
        throw EngineError(QStringLiteral("%1 rows of %2 cells are more values than the engine "
                                         "writes")
                              .arg(setup.independent.nRowsOfData)
                              .arg(setup.cellCount()));
    return setup;
}

} // namespace sorvane
