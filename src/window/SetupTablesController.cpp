/*
 * Joins a window's three table views to the document's table models. attachWindow gives each view
 * its model, delegates, key filter and selection handler, and connects the buttons;
 * registerDragTypes must come after it, because it works on the views stored by then. Button
 * clicks and the Delete and Backspace keys both end in addOrRemove, which turns the view's
 * selection into row numbers and leaves the change to the model.
 */
#include "window/SetupTablesController.h"

#include "ui_MyDocument.h"
#include "window/SetupCellDelegate.h"
#include "window/SetupTableModel.h"
#include "window/SetupTableModels.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

namespace sorvane {
namespace {

int slot(SetupTableKind kind) {
    return static_cast<int>(kind);
}

} // namespace

SetupTablesController::SetupTablesController(SetupTableModels& models, QObject* parent)
    : QObject(parent), models_(models) {}

SetupTablesController::~SetupTablesController() = default;

SetupTableModel& SetupTablesController::model(SetupTableKind kind) const {
    return models_.model(kind);
}

// Null again once the window has destroyed its table, since the entries are QPointers.
QTableView* SetupTablesController::view(SetupTableKind kind) const {
    return views_[slot(kind)];
}

void SetupTablesController::attachWindow(Ui::MyDocument& ui) {
    connectTable(SetupTableKind::Initializations, ui.inputTable);
    connectTable(SetupTableKind::Outputs, ui.outputTable);
    connectTable(SetupTableKind::Steppers, ui.stepperTable);
    // The lambda captures kind and segment by value because the connection outlives this call.
    // With the controller as context object, the connection ends when either the button or the
    // controller is destroyed.
    const auto connectSegment = [this](QToolButton* button, SetupTableKind kind,
                                       TableSegment segment) {
        connect(button, &QToolButton::clicked, this,
                [this, kind, segment] { addOrRemove(kind, segment); });
    };
    connectSegment(ui.outputAddButton, SetupTableKind::Outputs, TableSegment::Add);
    connectSegment(ui.outputRemoveButton, SetupTableKind::Outputs, TableSegment::Remove);
    connectSegment(ui.inputAddButton, SetupTableKind::Initializations, TableSegment::Add);
    connectSegment(ui.inputRemoveButton, SetupTableKind::Initializations, TableSegment::Remove);
    connectSegment(ui.stepperAddButton, SetupTableKind::Steppers, TableSegment::Add);
    connectSegment(ui.stepperRemoveButton, SetupTableKind::Steppers, TableSegment::Remove);
}

void SetupTablesController::connectTable(SetupTableKind kind, QTableView* view) {
    views_[slot(kind)] = view;
    SetupTableModel& tableModel = model(kind);
    view->setModel(&tableModel);
    view->setWordWrap(false);
    // The model has to be set before this: a single section's resize mode can only be set once the
    // header has that section.
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->horizontalHeader()->setStretchLastSection(false);
    const auto& columns = tableModel.table().columns;
    // A view does not take ownership of its delegates, so each one is parented to the view and
    // deleted with it.
    for (int c = 0; c < columns.size(); ++c)
        view->setItemDelegateForColumn(c, new SetupCellDelegate(columns[c].numeric, view));
    view->installEventFilter(this);
    // The view is the context object, so the connection goes with it and the captured pointer is
    // not used after its window has closed, though the model lives on.
    connect(&tableModel, &SetupTableModel::selectionIndexesRequested, view,
            [view](const QList<int>& rows) {
                QItemSelection selection;
                const int lastColumn = view->model()->columnCount() - 1;
                for (int row : rows) {
                    // Rows outside the table are skipped: for rows 1 and 7 in a table of three,
                    // only row 1 is selected. An empty list clears the selection.
                    if (row >= 0 && row < view->model()->rowCount())
                        selection.select(view->model()->index(row, 0),
                                         view->model()->index(row, lastColumn));
                }
                view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            });
}

bool SetupTablesController::eventFilter(QObject* watched, QEvent* event) {
    // Delete and Backspace on a table remove the selected rows, as the remove button does. A cell
    // being edited has the focus and takes its own keys, so they never get here.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            for (auto kind : kSetupTableKinds) {
                QTableView* tableView = view(kind);
                if (tableView != watched)
                    continue;
                // With nothing selected no row is removed, yet the key still counts as handled and
                // goes no further.
                if (tableView->selectionModel()->hasSelection())
                    addOrRemove(kind, TableSegment::Remove);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SetupTablesController::registerDragTypes() {
    for (const auto& view : views_) {
        if (!view)
            continue;
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        // Overwrite mode would let a move clear the dragged cells after the drop.
        view->setDragDropOverwriteMode(false);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        // A drag without a modifier key proposes a move; Qt would otherwise prefer a copy where
        // the model supports one.
        view->setDefaultDropAction(Qt::MoveAction);
    }
}

void SetupTablesController::addOrRemove(SetupTableKind kind, TableSegment segment) {
    QList<int> selected;
    if (QTableView* tableView = view(kind)) {
        // The selection lists cells, so a fully selected row turns up once per column and is kept
        // only the first time. The row numbers stay in selection order, not sorted. Without a view
        // the list is empty and the model is still asked.
        for (const QModelIndex& index : tableView->selectionModel()->selectedIndexes()) {
            if (!selected.contains(index.row()))
                selected.append(index.row());
        }
    }
    model(kind).addOrRemove(segment, selected);
}

} // namespace sorvane
