#pragma once

#include "document/ModelPathCheck.h"
#include "window/SetupTable.h"
#include "window/SetupTableModel.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <iterator>
#include <memory>
#include <optional>

class QTableView;
class QUndoStack;

namespace Ui {
class MyDocument;
}

namespace sorvane {

class RecordEditor;
class SetupTableModel;
class SimulationSettings;

// The document's three set-up tables: their models from the document's start, and once the
// window exists their views (columns, numeric cell formatters, selections, drag and drop) and
// their add and remove buttons.
class SetupTablesController : public QObject {
    Q_OBJECT
public:
    SetupTablesController(SimulationSettings& settings, RecordEditor& editor, QUndoStack& undoStack,
                          QUuid documentId, QObject* parent = nullptr);
    ~SetupTablesController() override;

    SetupTableModel& model(SetupTableKind kind) const;
    // None before the window is attached.
    QTableView* view(SetupTableKind kind) const;

    // Shows each table in its view of the window and connects its add and remove buttons.
    void attachWindow(Ui::MyDocument& ui);
    // Lets rows be dragged out of every attached table and rows and ports be dropped on it.
    void registerDragTypes();
    // A table's add or remove segment, acting on the rows selected in its view.
    void addOrRemove(SetupTableKind kind, TableSegment segment);
    // The current model's ports, against which every table checks its rows' port paths.
    void setModelPorts(const std::optional<ModelPorts>& ports);
    // Where every table finds the problems it marks.
    void setProblemSource(const SetupTableModel::ProblemSource& source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectTable(SetupTableKind kind, QTableView* view);

    std::unique_ptr<SetupTableModel> models_[std::size(kSetupTableKinds)];
    QPointer<QTableView> views_[std::size(kSetupTableKinds)];
};

} // namespace sorvane
