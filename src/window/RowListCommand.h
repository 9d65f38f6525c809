#pragma once

#include "window/RecordEditor.h"

#include <QList>
#include <QPointer>
#include <QUndoCommand>

#include <optional>

namespace sorvane {

class SetupTableModel;

// One change of a set-up table's list (a drop, a move, an add, a remove or a cell edit), kept as
// the list before and after. An invalid "before" is an absent list, which undo restores.
class RowListCommand : public QUndoCommand {
public:
    RowListCommand(RecordEditor& editor, SetupTableModel& table, QVariant before, QVariant after,
                   const QString& text);

    // The table rows selected after redo and after undo; by default the selection is left alone.
    void setSelections(QList<int> afterRedo, QList<int> afterUndo);

    void redo() override;
    void undo() override;

private:
    void apply(const QVariant& list, const std::optional<QList<int>>& selection);

    RecordEditor& editor_;
    QPointer<SetupTableModel> table_;
    QString listKey_;
    QVariant before_;
    QVariant after_;
    std::optional<QList<int>> selectionAfterRedo_;
    std::optional<QList<int>> selectionAfterUndo_;
};

} // namespace sorvane
