#include "window/SetupTable.h"

#include "window/PasteboardTypes.h"

#include <QCoreApplication>

namespace sorvane {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SetupTable", text);
}

SetupTable makeTable(SetupTableKind kind) {
    const SetupTableColumn portPath{QStringLiteral("portPath"), tr("Port"), false};
    switch (kind) {
    case SetupTableKind::Initializations:
        return {kind,
                QStringLiteral("initializations"),
                PasteboardTypes::initialization,
                PasteboardTypes::inputPath,
                {portPath,
                 {QStringLiteral("coordinates"), tr("Coordinates"), false},
                 {QStringLiteral("value"), tr("Value"), true}}};
    case SetupTableKind::Outputs:
        return {kind,
                QStringLiteral("outputs"),
                PasteboardTypes::output,
                PasteboardTypes::outputPath,
                {portPath, {QStringLiteral("outputPath"), tr("Output File"), false}}};
    case SetupTableKind::Steppers:
        break;
    }
    return {SetupTableKind::Steppers,
            QStringLiteral("steppers"),
            PasteboardTypes::stepper,
            PasteboardTypes::inputPath,
            {portPath,
             {QStringLiteral("start"), tr("Start"), true},
             {QStringLiteral("step"), tr("Step"), true},
             {QStringLiteral("stop"), tr("Stop"), true}}};
}

} // namespace

const SetupTable& SetupTable::forKind(SetupTableKind kind) {
    static const SetupTable tables[] = {makeTable(kSetupTableKinds[0]),
                                        makeTable(kSetupTableKinds[1]),
                                        makeTable(kSetupTableKinds[2])};
    return tables[static_cast<int>(kind)];
}

Row SetupTable::addedRow() const {
    if (kind == SetupTableKind::Initializations)
        return Row{{QStringLiteral("coordinates"), newRowCoordinates()}};
    return Row{};
}

Row SetupTable::droppedRow(const QString& portPath) {
    return Row{{QStringLiteral("coordinates"), newRowCoordinates()},
               {QStringLiteral("portPath"), portPath}};
}

QString newRowCoordinates() {
    return QStringLiteral("{ 0, 0 }");
}

} // namespace sorvane
