/*
 * Presents one list of the settings record as an editable table with drag and drop. Edits, drops,
 * added rows and removed rows take one path: copy the list, change the copy and hand it to
 * pushListChange as a single undo command. The view is told of changes by the list observer, so
 * undo and changes from elsewhere reach it the same way. The row count shown is cached and changes
 * in step with model resets, while cell contents are read from the record on each call, so row
 * numbers are checked against the list again.
 */
#include "window/SetupTableModel.h"

#include "common/ControlCharacters.h"
#include "common/NumberText.h"
#include "document/RowMove.h"
#include "document/SequenceFormatter.h"
#include "document/SettingKeys.h"
#include "document/SettingsCheck.h"
#include "document/SimulationSettings.h"
#include "results/IndependentVariableList.h"
#include "window/DragData.h"
#include "window/RecordEditor.h"
#include "window/RefusedMark.h"
#include "window/RowListCommand.h"

#include <QColor>

#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace sorvane {

// With three rows, a parent at row 1 gives row 1 and On; no parent and a qtRow of -1 gives row 3
// and Above, which is an append.
void dropPosition(int qtRow, const QModelIndex& parent, int rowCount, int& row,
                  DropOperation& operation) {
    if (parent.isValid()) {
        row = parent.row();
        operation = DropOperation::On;
    } else {
        row = qtRow < 0 ? rowCount : qtRow;
        operation = DropOperation::Above;
    }
}

SetupTableModel::SetupTableModel(SetupTableKind kind, SimulationSettings& settings,
                                 RecordEditor& editor, QUndoStack& undoStack, QUuid documentId,
                                 QObject* parent)
    : QAbstractTableModel(parent), table_(SetupTable::forKind(kind)), settings_(settings),
      editor_(editor), undoStack_(undoStack), documentId_(documentId) {
    // No view can be attached yet, so the first count is taken without a reset.
    observeList();
    // A replaced dictionary is a different record, so the observer has to move to it. Doing this
    // between begin and end of the reset keeps the cached row count from changing unannounced.
    connect(&settings_, &SimulationSettings::dictionaryReplaced, this, [this] {
        beginResetModel();
        observeList();
        endResetModel();
    });
}

SetupTableModel::~SetupTableModel() = default;

void SetupTableModel::observeList() {
    // The old observation is dropped first, so that changes of the former record no longer reach
    // listChanged.
    listObserver_.clear();
    const auto record = settings_.theDictionary();
    observedRowCount_ = record ? static_cast<int>(record->rows(table_.listKey).size()) : 0;
    listObserver_.observe(record, table_.listKey,
                          [this](const QString&, const QVariant& before, const QVariant& after) {
                              listChanged(before, after);
                          });
}

void SetupTableModel::listChanged(const QVariant&, const QVariant& after) {
    // The record already holds the new list here, while rowCount still gives the old count until
    // the reset begins. A change of length resets the whole model, since the two lists alone do
    // not say which rows came or went. With an equal count the cells are reported as changed,
    // which leaves the view's selection and current cell in place.
    const int count = static_cast<int>(after.toList().size());
    if (count != observedRowCount_) {
        beginResetModel();
        observedRowCount_ = count;
        endResetModel();
    } else if (count > 0) {
        emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
    }
}

RowList SetupTableModel::arrangedObjects() const {
    const auto record = settings_.theDictionary();
    return record ? record->rows(table_.listKey) : RowList();
}

int SetupTableModel::rowCount(const QModelIndex& parent) const {
    // The cached count is used rather than the record's, so the view never sees a new length
    // before the reset that announces it. A valid parent has no rows, because the table is flat.
    return parent.isValid() ? 0 : observedRowCount_;
}

int SetupTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(table_.columns.size()) + (valuesColumn() >= 0 ? 1 : 0);
}

int SetupTableModel::valuesColumn() const {
    // The extra column follows the stored ones, so its index equals their number. The -1 of the
    // other tables matches no column of a valid index, which lets callers compare without asking
    // for the kind.
    return table_.kind == SetupTableKind::Steppers ? static_cast<int>(table_.columns.size()) : -1;
}

QString SetupTableModel::valuesText(const Row& row) {
    const auto number = [&row](QLatin1StringView key) { return recordNumber(row.value(key)); };
    const float start = number(SettingKeys::start);
    const float step = number(SettingKeys::step);
    const float stop = number(SettingKeys::stop);
    // The row is turned away before counting unless all three numbers are finite, the step is
    // positive and the stop is not below the start. An unfinished row therefore shows an empty
    // cell.
    if (!std::isfinite(start) || !std::isfinite(step) || !std::isfinite(stop) || step <= 0.0f ||
        stop < start)
        return {};
    const std::optional<uint32_t> count = stepperValueCount(start, step, stop);
    // A count of zero must leave here, because the unsigned subtraction below would wrap round to
    // a huge number.
    if (!count || *count == 0)
        return {};
    // The last value is worked out from the count in single precision, not taken from stop. With
    // start 0, step 0.5 and a count of 5 it is 0 + 4 * 0.5 = 2, even if stop is 2.3.
    const float last = start + static_cast<float>(*count - 1) * step;
    return *count == 1 ? tr("1, %1").arg(floatText(last))
                       : tr("%1, last %2").arg(*count).arg(floatText(last));
}

QVariant SetupTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::ToolTipRole || role == Qt::BackgroundRole) {
        const QString problem = problemAt(index);
        if (!problem.isEmpty())
            return role == Qt::ToolTipRole ? QVariant(problem) : QVariant(refusedCellTint());
        // A value taken in a way worth saying ("7 kg" read as 7) gets a hint, not a refusal.
        const QString& column = table_.columns[index.column()].key;
        for (const SettingProblem& hint : settingHints(settings_.reading())) {
            if (hint.isAt(table_.listKey, index.row(), column))
                return role == Qt::ToolTipRole ? QVariant(hint.message) : QVariant(hintCellTint());
        }
        return {};
    }
    if (index.column() == valuesColumn()) {
        if (role != Qt::DisplayRole)
            return {};
        const RowList rows = arrangedObjects();
        return index.row() < rows.size() ? valuesText(rows[index.row()].toMap()) : QString();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const RowList rows = arrangedObjects();
    // The record may already be shorter than the cached row count, between a change of the list
    // and the reset that follows it.
    if (index.row() >= rows.size())
        return {};
    const QVariant value = rows[index.row()].toMap().value(table_.columns[index.column()].key);
    return SequenceFormatter::stringForObjectValue(value);
}

QVariant SetupTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == valuesColumn())
        return tr("Values");
    return section < table_.columns.size() ? table_.columns[section].title : QVariant();
}

Qt::ItemFlags SetupTableModel::flags(const QModelIndex& index) const {
    // The empty area below the rows has an invalid index; allowing drops there is what makes
    // dropping past the end possible.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (index.column() == valuesColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

// Accepts a float, as the cell delegate sends for numeric columns, or a text, which is converted
// here. False means nothing was changed. The cell is not reported as changed here; that comes from
// listChanged when the record changes.
bool SetupTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == valuesColumn())
        return false;
    RowList rows = arrangedObjects();
    if (index.row() >= rows.size())
        return false;
    const SetupTableColumn& column = table_.columns[index.column()];
    QVariant stored = value;
    // Nothing a document could not hold, nor a number beyond single precision, gets in.
    if (value.typeId() == QMetaType::Float ? !std::isfinite(value.toFloat())
                                           : !editProblem(index, value.toString()).isEmpty())
        return false;
    if (column.numeric && value.typeId() != QMetaType::Float) {
        float number = 0.0f;
        if (!SequenceFormatter::getObjectValue(&number, value.toString(), nullptr))
            return false;
        stored = QVariant::fromValue(number);
    } else if (!column.numeric) {
        stored = value.toString();
    }
    Row row = rows[index.row()].toMap();
    const QVariant old = row.value(column.key);
    // Entering the same value again succeeds without leaving an empty undo step. The types are
    // compared too, because QVariant finds a double 5 equal to a float 5, and a number stored as
    // another type should still be replaced by the float.
    if (old.isValid() && old.typeId() == stored.typeId() && old == stored)
        return true;
    row.insert(column.key, stored);
    rows[index.row()] = row;
    pushListChange(rows, tr("Edit %1").arg(column.title));
    return true;
}

Qt::DropActions SetupTableModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions SetupTableModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList SetupTableModel::mimeTypes() const {
    return {table_.portType, table_.rowType};
}

QMimeData* SetupTableModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        rows.append(index.row());
    // The view passes one index per selected cell, so a row selected across three columns arrives
    // three times and is reduced to one entry. The release hands the data to the caller, and a
    // null result means there is nothing to drag.
    return writeRowsWithIndexes(sortedUnique(std::move(rows))).release();
}

bool SetupTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                      const QModelIndex& parent) const {
    // Both values are local, so a re-targeted operation does not reach the view; dropMimeData
    // works out the position afresh.
    int dropRow = 0;
    DropOperation operation = DropOperation::Above;
    dropPosition(row, parent, rowCount(), dropRow, operation);
    return validateDrop(data, operation) != DragOperation::None;
}

bool SetupTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                   const QModelIndex& parent) {
    if (action == Qt::IgnoreAction)
        return true;
    int dropRow = 0;
    DropOperation operation = DropOperation::Above;
    dropPosition(row, parent, rowCount(), dropRow, operation);
    return acceptDrop(data, dropRow, operation);
}

std::unique_ptr<QMimeData> SetupTableModel::writeRowsWithIndexes(const QList<int>& rows) const {
    for (int row : rows) {
        // One row outside the table voids the whole drag, rather than starting it with the
        // remaining rows.
        if (row < 0 || row >= rowCount())
            return nullptr;
    }
    if (rows.isEmpty())
        return nullptr;
    return DragData::rowDrag(table_.rowType, {documentId_, rows});
}

bool SetupTableModel::holdsOwnRowDrag(const QMimeData* data) const {
    const auto drag = DragData::rows(data, table_.rowType);
    // The document's id is part of the drag, so rows of the same kind from another document are
    // not taken as a move within this list.
    return drag && drag->documentId == documentId_;
}

DragOperation SetupTableModel::validateDrop(const QMimeData* data, DropOperation& operation) const {
    // The row drag is tested first, so data that also carried the port format would still count as
    // a move. Only this case changes the operation; a port drop may land on a row to replace its
    // port or above it to insert a new one.
    if (holdsOwnRowDrag(data)) {
        operation = DropOperation::Above;
        return DragOperation::Move;
    }
    if (data && data->hasFormat(table_.portType))
        return DragOperation::Copy;
    return DragOperation::None;
}

bool SetupTableModel::acceptDrop(const QMimeData* data, int row, DropOperation operation) {
    // Only what validation lets through is carried out, so a port of the wrong kind can never
    // reach a list by a drop that bypassed it.
    const DragOperation allowed = validateDrop(data, operation);
    if (allowed == DragOperation::Move)
        return acceptRowDrop(data, row);
    if (allowed == DragOperation::Copy) {
        const auto portPath = DragData::portPath(data, table_.portType);
        return portPath && acceptPortDrop(*portPath, row, operation);
    }
    return false;
}

bool SetupTableModel::acceptPortDrop(const QString& portPath, int row, DropOperation operation) {
    RowList rows = arrangedObjects();
    if (row < 0)
        return false;
    // Dropping on a row replaces its port path and keeps its other values. On with a row past the
    // end falls through to the insertion below.
    if (operation == DropOperation::On && row < rows.size()) {
        Row changed = rows[row].toMap();
        changed.insert(SettingKeys::portPath, portPath);
        rows[row] = changed;
        pushListChange(rows, tr("Drop Port"), std::make_pair(QList<int>{row}, QList<int>{row}));
        return true;
    }
    // A position past the end is brought back to the end: row 7 in a list of 3 inserts at 3.
    const int position = std::min(row, static_cast<int>(rows.size()));
    rows.insert(position, SetupTable::droppedRow(portPath));
    pushListChange(rows, tr("Drop Port"), std::make_pair(QList<int>{position}, QList<int>{}));
    return true;
}

bool SetupTableModel::acceptRowDrop(const QMimeData* data, int row) {
    const auto drag = DragData::rows(data, table_.rowType);
    if (!drag)
        return false;
    const RowList before = arrangedObjects();
    // The target row is given in positions of the list before the move, as are the dragged rows.
    const auto moved = sorvane::moveRows(before, drag->rows, row);
    if (!moved)
        return false;
    // A move that leaves the order as it was records no undo step, but the dragged rows are still
    // selected.
    if (moved->rows == before) {
        setSelectionIndexes(moved->movedPositions);
        return true;
    }
    pushListChange(moved->rows, tr("Move Rows"),
                   std::make_pair(moved->movedPositions, sortedUnique(drag->rows)));
    return true;
}

void SetupTableModel::addOrRemove(TableSegment segment, const QList<int>& selectedRows) {
    RowList rows = arrangedObjects();
    if (segment == TableSegment::Add) {
        rows.append(table_.addedRow());
        const int added = static_cast<int>(rows.size()) - 1;
        pushListChange(rows, tr("Add Row"), std::make_pair(QList<int>{added}, QList<int>{}));
        return;
    }
    QList<int> removed;
    for (int row : selectedRows) {
        // Rows outside the list are dropped here, since removeAt needs a valid position.
        if (row >= 0 && row < rows.size())
            removed.append(row);
    }
    removed = sortedUnique(std::move(removed));
    if (removed.isEmpty())
        return;
    // Removal runs from the highest row down, so the positions still to come stay right. Taking 1
    // and 3 from A, B, C, D removes D and then B, leaving A, C; going upwards, removing B first
    // would leave nothing at 3.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        rows.removeAt(*it);
    pushListChange(rows, removed.size() == 1 ? tr("Remove Row") : tr("Remove Rows"),
                   std::make_pair(QList<int>{}, removed));
}

void SetupTableModel::setSelectionIndexes(const QList<int>& rows) {
    emit selectionIndexesRequested(rows);
}

void SetupTableModel::setModelPorts(std::optional<ModelPorts> ports) {
    modelPorts_ = std::move(ports);
    // Only the marks depend on the ports, so just their roles are reported. An empty table has no
    // first or last cell to name and is skipped.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ToolTipRole, Qt::BackgroundRole});
}

// The first problem found at the cell wins, so a broken settings rule is shown before a port the
// model lacks. The Values column is computed and has no stored value to refuse, so it gives an
// empty text.
QString SetupTableModel::problemAt(const QModelIndex& index) const {
    const auto record = settings_.theDictionary();
    if (!record || !index.isValid() || index.column() >= table_.columns.size())
        return {};
    const QString& column = table_.columns[index.column()].key;
    // The checks are the run's own; a table holds few rows, so they are simply run again.
    if (problems_) {
        for (const SettingProblem& problem : problems_()) {
            if (problem.isAt(table_.listKey, index.row(), column))
                return problem.message;
        }
        return {};
    }
    for (const SettingProblem& problem : checkSettings(record->values())) {
        if (problem.isAt(table_.listKey, index.row(), column))
            return problem.message;
    }
    if (modelPorts_) {
        const auto holds = [this](const QString& path, const QString& list) {
            return modelPorts_->holds(path, list);
        };
        for (const SettingProblem& problem : checkPortPaths(record->values(), holds)) {
            if (problem.isAt(table_.listKey, index.row(), column))
                return problem.message;
        }
    }
    return {};
}

// Judges a text before it is stored, while problemAt judges what the record holds. The cell
// delegate and setData both ask here, so typing and committing follow one rule.
QString SetupTableModel::editProblem(const QModelIndex& index, const QString& text) const {
    if (!index.isValid() || index.column() >= table_.columns.size())
        return {};
    if (table_.columns[index.column()].numeric)
        return SequenceFormatter::getObjectValue(nullptr, text, nullptr)
                   ? QString()
                   : SequenceFormatter::conversionErrorText(text);
    if (const auto problem = controlCharacterProblem(text))
        return *problem;
    // A file name is checked where it is typed, against the system's limits.
    if (table_.columns[index.column()].key == SettingKeys::outputPath)
        return fileNameProblem(text, tr("The file name")).value_or(QString());
    return {};
}

void SetupTableModel::pushListChange(const RowList& after, const QString& text,
                                     std::optional<std::pair<QList<int>, QList<int>>> selections) {
    // The command gets the whole list before and after, so undoing does not depend on which kind
    // of change was made. In the selections, the first list holds positions in the new list and
    // the second positions in the old one; an added row at 4 is {4} and {}.
    auto* command =
        new RowListCommand(editor_, *this, editor_.read(table_.listKey), QVariant(after), text);
    if (selections)
        command->setSelections(selections->first, selections->second);
    // Pushing carries out the command at once and gives the stack ownership of it. The selections
    // must therefore be set before, and the pointer must not be used after.
    undoStack_.push(command);
}

} // namespace sorvane
