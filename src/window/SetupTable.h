#pragma once

#include "document/SettingsRecord.h"

#include <QList>
#include <QString>

namespace sorvane {

enum class SetupTableKind { Initializations, Outputs, Steppers };
// The two segments of a table's add and remove control.
enum class TableSegment { Add, Remove };
inline constexpr SetupTableKind kSetupTableKinds[] = {
    SetupTableKind::Initializations, SetupTableKind::Outputs, SetupTableKind::Steppers};

struct SetupTableColumn {
    QString key;   // the row key the column edits
    QString title; // the column header
    bool numeric;  // edited through the numeric cell formatter
};

// What distinguishes the three set-up tables: their record list, their drag formats and columns.
struct SetupTable {
    SetupTableKind kind;
    QString listKey;  // "initializations", "outputs" or "steppers"
    QString rowType;  // the format of a row drag from this table
    QString portType; // the format of the port drags it accepts
    QList<SetupTableColumn> columns;

    static const SetupTable& forKind(SetupTableKind kind);
    // The row the add segment appends.
    Row addedRow() const;
    // The row a port dropped above a row makes.
    static Row droppedRow(const QString& portPath);
};

// The text of a new initialization's coordinates and of every dropped row's.
QString newRowCoordinates();

} // namespace sorvane
