/*
 * Undoes and redoes a table's list by writing the whole stored list through the editor, then
 * selecting rows if a selection was given. The key is copied and the table held weakly, so a step
 * still writes its list once the table is gone.
 */
#include "window/RowListCommand.h"

#include "window/SetupTableModel.h"

namespace sorvane {

RowListCommand::RowListCommand(RecordEditor& editor, SetupTableModel& table, QVariant before,
                               QVariant after, const QString& text)
    : QUndoCommand(text), editor_(editor), table_(&table), listKey_(table.table().listKey),
      before_(std::move(before)), after_(std::move(after)) {}

void RowListCommand::setSelections(QList<int> afterRedo, QList<int> afterUndo) {
    selectionAfterRedo_ = std::move(afterRedo);
    selectionAfterUndo_ = std::move(afterUndo);
}

void RowListCommand::redo() {
    apply(after_, selectionAfterRedo_);
}

void RowListCommand::undo() {
    apply(before_, selectionAfterUndo_);
}

void RowListCommand::apply(const QVariant& list, const std::optional<QList<int>>& selection) {
    editor_.write(listKey_, list);
    if (table_ && selection)
        table_->setSelectionIndexes(*selection);
}

} // namespace sorvane
