/*
 * Builds the fixed descriptions of the three set-up tables and the rows that adding or dropping
 * puts into them. The descriptions are made once and handed out by reference, so a model can keep
 * that reference for its lifetime. The order of the columns here is their order in the table,
 * because the model uses a column's position as its index.
 */
#include "window/SetupTable.h"

#include "document/SettingKeys.h"
#include "window/PasteboardTypes.h"

#include <QCoreApplication>

namespace sorvane {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SetupTable", text);
}

SetupTable makeTable(SetupTableKind kind) {
    const SetupTableColumn portPath{SettingKeys::portPath, tr("Port"), false};
    switch (kind) {
    case SetupTableKind::Initializations:
        return {kind,
                SettingKeys::initializations,
                PasteboardTypes::initialization,
                PasteboardTypes::inputPath,
                {portPath,
                 {SettingKeys::coordinates, tr("Coordinates"), false},
                 {SettingKeys::value, tr("Value"), true}}};
    case SetupTableKind::Outputs:
        return {kind,
                SettingKeys::outputs,
                PasteboardTypes::output,
                PasteboardTypes::outputPath,
                {portPath, {SettingKeys::outputPath, tr("Output File"), false}}};
    // Steppers leaves the switch and is served by the return below, so the function returns a
    // table on every path.
    case SetupTableKind::Steppers:
        break;
    }
    return {SetupTableKind::Steppers,
            SettingKeys::steppers,
            PasteboardTypes::stepper,
            PasteboardTypes::inputPath,
            {portPath,
             {SettingKeys::start, tr("Start"), true},
             {SettingKeys::step, tr("Step"), true},
             {SettingKeys::stop, tr("Stop"), true}}};
}

} // namespace

const SetupTable& SetupTable::forKind(SetupTableKind kind) {
    // The array is indexed by the enum's value, so kSetupTableKinds must list the kinds in the
    // order the enum declares them. The titles are translated on the first call and keep that
    // language.
    static const SetupTable tables[] = {makeTable(kSetupTableKinds[0]),
                                        makeTable(kSetupTableKinds[1]),
                                        makeTable(kSetupTableKinds[2])};
    return tables[static_cast<int>(kind)];
}

Row SetupTable::addedRow() const {
    // Only an initialization starts with a value; the other kinds start as an empty row.
    if (kind == SetupTableKind::Initializations)
        return Row{{SettingKeys::coordinates, newRowCoordinates()}};
    return Row{};
}

Row SetupTable::droppedRow(const QString& portPath) {
    return Row{{SettingKeys::coordinates, newRowCoordinates()}, {SettingKeys::portPath, portPath}};
}

QString newRowCoordinates() {
    return QStringLiteral("{ 0, 0 }");
}

} // namespace sorvane
