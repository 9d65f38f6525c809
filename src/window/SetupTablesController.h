#pragma once

#include "window/SetupTable.h"

#include <QObject>
#include <QPointer>

#include <iterator>

class QTableView;

namespace Ui {
class MyDocument;
}

namespace sorvane {

class SetupTableModel;
class SetupTableModels;

// The window's views of the document's three set-up tables: their columns, numeric cell
// formatters, selections, drag and drop, and their add and remove buttons.
class SetupTablesController : public QObject {
    Q_OBJECT
public:
    explicit SetupTablesController(SetupTableModels& models, QObject* parent = nullptr);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectTable(SetupTableKind kind, QTableView* view);

    SetupTableModels& models_;
    QPointer<QTableView> views_[std::size(kSetupTableKinds)];
};

} // namespace sorvane
