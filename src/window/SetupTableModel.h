#pragma once

#include "document/ModelPathCheck.h"
#include "document/RecordObservers.h"
#include "document/SettingsCheck.h"
#include "document/SettingsRecord.h"
#include "window/PasteboardTypes.h"
#include "window/SetupTable.h"

#include <QAbstractTableModel>
#include <QUuid>

class QUndoStack;

namespace sorvane {

class RecordEditor;
class SimulationSettings;

// One set-up table over its list of the record: the rows shown, the cells edited, the drags it
// starts and the drops it takes. Every change goes onto the document's undo stack; the model
// follows the list whoever changes it.
class SetupTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SetupTableModel(SetupTableKind kind, SimulationSettings& settings, RecordEditor& editor,
                    QUndoStack& undoStack, QUuid documentId, QObject* parent = nullptr);
    ~SetupTableModel() override;

    const SetupTable& table() const { return table_; }
    // The steppers table has one more column after the stored ones: how many values the row
    // gives and the last of them ("9, last 9.900001"), so a count that single precision cuts
    // short is seen before the run. It cannot be edited. -1 in the other tables.
    int valuesColumn() const;
    static QString valuesText(const Row& row);
    RowList arrangedObjects() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // A row drag of these rows, or nothing when a row is not in the table.
    std::unique_ptr<QMimeData> writeRowsWithIndexes(const QList<int>& rows) const;
    // What a drop would do. A row drag is re-targeted to land above the proposed row; a port drop
    // keeps the proposed position. The proposed row stands in both cases.
    DragOperation validateDrop(const QMimeData* data, DropOperation& operation) const;
    // Carries out a drop; true when the table took it (a row dropped above its own place takes it
    // and changes nothing).
    bool acceptDrop(const QMimeData* data, int row, DropOperation operation);
    // The table's add or remove segment, given the rows selected in its view. Removing with no
    // row selected changes nothing and records nothing.
    void addOrRemove(TableSegment segment, const QList<int>& selectedRows);

    // Asks the view to select exactly these rows.
    void setSelectionIndexes(const QList<int>& rows);

    // The ports of the current model, against which each row's port path is checked; nothing
    // (no model) checks none.
    void setModelPorts(std::optional<ModelPorts> ports);
    // Every problem of the document the window marks (the settings' rules, the model's ports and
    // any other check); without one, the settings' rules and the model's ports alone.
    using ProblemSource = std::function<std::vector<SettingProblem>()>;
    void setProblemSource(ProblemSource source) { problems_ = std::move(source); }
    // Why the run would refuse the cell's value, in the words the tooltip shows; empty when it
    // would take it.
    QString problemAt(const QModelIndex& index) const;
    // Why a typed text cannot go into the cell; empty when it can.
    QString editProblem(const QModelIndex& index, const QString& text) const;

signals:
    void selectionIndexesRequested(const QList<int>& rows);

private:
    bool holdsOwnRowDrag(const QMimeData* data) const;
    bool acceptPortDrop(const QString& portPath, int row, DropOperation operation);
    bool acceptRowDrop(const QMimeData* data, int row);
    void pushListChange(const RowList& after, const QString& text,
                        std::optional<std::pair<QList<int>, QList<int>>> selections = {});
    void observeList();
    void listChanged(const QVariant& before, const QVariant& after);

    const SetupTable& table_;
    SimulationSettings& settings_;
    RecordEditor& editor_;
    QUndoStack& undoStack_;
    QUuid documentId_;
    int observedRowCount_ = 0;
    std::optional<ModelPorts> modelPorts_;
    ProblemSource problems_;
    RecordObservers listObserver_;
};

// The drop position Qt's views report, as a row and a drop operation: on an item, above a row,
// or (no row) past the end.
void dropPosition(int qtRow, const QModelIndex& parent, int rowCount, int& row,
                  DropOperation& operation);

} // namespace sorvane
