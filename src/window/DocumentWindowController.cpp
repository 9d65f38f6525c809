#include "window/DocumentWindowController.h"

#include "render/PlotTabController.h"
#include "ui_MyDocument.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/MyDocument.h"
#include "window/OutlineFilter.h"
#include "window/OutlineModel.h"
#include "window/ScreenPlacement.h"
#include "window/SettingsControls.h"
#include "window/SetupTablesController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <chrono>
#include <cmath>

namespace sorvane {

DocumentWindowController::DocumentWindowController(MyDocument& document, QObject* parent)
    : QObject(parent), document_(document),
      outlineFilter_(std::make_unique<OutlineFilter>(document.outlineModel())),
      window_(std::make_unique<DocumentWindow>()),
      tables_(std::make_unique<SetupTablesController>(document.tableModels())) {
    auto& ui = window_->ui();
    setUpOutline();
    tables_->attachWindow(ui);
    settingsControls_ = std::make_unique<SettingsControls>(
        ui, document_.settings(), document_.editor(), document_.undoStack());
    connect(&document_, &MyDocument::modelProblemChanged, settingsControls_.get(),
            &SettingsControls::setModelProblem);
    connect(&document_, &MyDocument::modelTreeRebuilt, this,
            &DocumentWindowController::expandOutline);
    connect(ui.selectModelButton, &QPushButton::clicked, this,
            &DocumentWindowController::selectModel);
    setUpPlot();
    connect(ui.tabView, &QTabWidget::currentChanged, this,
            &DocumentWindowController::didSelectTabViewItem);
    StatusLine& statusLine = document_.statusLine();
    window_->showStatusLine(statusLine.text());
    connect(&statusLine, &StatusLine::changed, window_.get(), &DocumentWindow::showStatusLine);
    updateWindowTitle();
    connect(&document_, &MyDocument::displayNameChanged, this,
            &DocumentWindowController::updateWindowTitle);
    window_->setWindowModified(document_.isDocumentEdited());
    connect(&document_, &MyDocument::editedChanged, window_.get(),
            &DocumentWindow::setWindowModified);
    setUpWindow();
}

DocumentWindowController::~DocumentWindowController() {
    timer_.stop();
    // The plot goes first: it reads the run's results.
    plot_.reset();
    // The document's runs outlive the window; they let go of it first.
    document_.run().detachWindow();
    // The views go before the models they show.
    settingsControls_.reset();
    window_.reset();
}

void DocumentWindowController::setUpOutline() {
    auto& ui = window_->ui();
    ui.outlineView->setModel(&document_.outlineModel());
    ui.outlineView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The class column as wide as its longest class; the outline scrolls sideways if need be.
    ui.outlineView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui.outlineView->header()->setStretchLastSection(false);
    // Filtering a model of tens of thousands of objects takes a few tens of milliseconds: it
    // waits for a pause in the typing.
    outlineFilterPause_.setSingleShot(true);
    outlineFilterPause_.setInterval(std::chrono::milliseconds(150));
    connect(ui.outlineFilterField, &QLineEdit::textChanged, &outlineFilterPause_,
            qOverload<>(&QTimer::start));
    connect(&outlineFilterPause_, &QTimer::timeout, this,
            [this] { filterOutline(window_->ui().outlineFilterField->text()); });
}

void DocumentWindowController::setUpPlot() {
    auto& ui = window_->ui();
    plot_ = std::make_unique<PlotTabController>(document_.run().results(), *ui.plotTab, alerts_);
    plot_->setNoteSink([window = window_.get()](const QString& note) {
        if (note.isEmpty())
            window->statusBar()->clearMessage();
        else
            window->statusBar()->showMessage(note);
    });
    PlotPanel* panel = plot_->panel();
    if (!panel)
        return;
    StatusLine& statusLine = document_.statusLine();
    connect(panel, &PlotPanel::exported, this, [&statusLine](const QString& path) {
        statusLine.show(tr("Wrote %1").arg(QFileInfo(path).fileName()));
    });
    connect(panel, &PlotPanel::exportStarted, this, [&statusLine](const QString& path) {
        statusLine.show(tr("Writing %1…").arg(QFileInfo(path).fileName()));
    });
    connect(panel, &PlotPanel::exportFailed, this, [&statusLine](const QString& path) {
        statusLine.show(tr("%1 was not written").arg(QFileInfo(path).fileName()));
    });
}

void DocumentWindowController::showWindows() {
    if (!window_->isVisible())
        placeInsideScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void DocumentWindowController::close() {
    timer_.stop();
    if (plot_)
        plot_->stopAnimation();
    window_->setCloseHandler({});
    window_->hide();
}

void DocumentWindowController::updateWindowTitle() {
    window_->setWindowTitle(document_.displayName() + QStringLiteral("[*]"));
    window_->setWindowFilePath(document_.fileName());
}

// ---- Window set-up ----

void DocumentWindowController::setUpWindow() {
    // A model that cannot be built leaves the outline empty; the rest of the set-up still runs.
    document_.setUpModelTree();
    installToolbar();
    registerDragTypes();
    startTimer();
    // The camera's standard position, then the light range (−5 … 20).
    plot_->setUpViewControls();
}

void DocumentWindowController::installToolbar() {
    // The toolbar's items are the run commands, added by the command availability.
    toolbar_ = window_->addToolBar(tr("Standard"));
    toolbar_->setObjectName(QStringLiteral("standard"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    document_.run().attachWindow(*window_, *toolbar_);
}

void DocumentWindowController::registerDragTypes() {
    tables_->registerDragTypes();
    QTreeView* outline = window_->ui().outlineView;
    outline->setDragEnabled(true);
    outline->setDragDropMode(QAbstractItemView::DragOnly);
    outline->setDefaultDropAction(Qt::CopyAction);
}

void DocumentWindowController::startTimer() {
    // Sixty ticks a second, also while a control is being dragged (Qt timers keep firing then).
    const float interval = 1.0f / 60.0f;
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(std::chrono::milliseconds(std::lround(interval * 1000.0f)));
    connect(&timer_, &QTimer::timeout, this, &DocumentWindowController::animationTimer,
            Qt::UniqueConnection);
    timer_.start();
}

void DocumentWindowController::animationTimer() {
    if (plot_)
        plot_->animationTimer();
}

// ---- The plot tab ----

void DocumentWindowController::didSelectTabViewItem(int index) {
    if (plot_)
        plot_->didSelectTabViewItem(window_->ui().tabView->widget(index));
}

// ---- Set-up tables ----

QTableView* DocumentWindowController::tableView(SetupTableKind kind) const {
    return tables_->view(kind);
}

void DocumentWindowController::addOrRemoveOutput(TableSegment segment) {
    tables_->addOrRemove(SetupTableKind::Outputs, segment);
}

void DocumentWindowController::addOrRemoveInitialization(TableSegment segment) {
    tables_->addOrRemove(SetupTableKind::Initializations, segment);
}

void DocumentWindowController::addOrRemoveStepper(TableSegment segment) {
    tables_->addOrRemove(SetupTableKind::Steppers, segment);
}

// ---- Outline ----

void DocumentWindowController::expandOutline() {
    // The view lays expanded items out recursively: a model nested thousands of levels deep
    // opens expanded only so far, and the user opens the rest.
    constexpr int expandedLevels = 200;
    QTreeView* outline = window_->ui().outlineView;
    if (document_.outlineModel().depth() <= expandedLevels)
        outline->expandAll();
    else
        outline->expandToDepth(expandedLevels - 1);
}

void DocumentWindowController::filterOutline(const QString& text) {
    outlineFilterPause_.stop();
    outlineFilter_->setText(text);
    // The outline itself while nothing is asked for: the view then shows the model as it is.
    QTreeView* outline = window_->ui().outlineView;
    QAbstractItemModel* shown = outlineFilter_->text().isEmpty()
                                    ? static_cast<QAbstractItemModel*>(&document_.outlineModel())
                                    : outlineFilter_.get();
    if (outline->model() != shown) {
        // The view leaves its old selection model to whoever made it: here, the view.
        QItemSelectionModel* old = outline->selectionModel();
        outline->setModel(shown);
        delete old;
    }
    expandOutline();
    if (QLineEdit* field = window_->ui().outlineFilterField; field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

void DocumentWindowController::selectModel() {
    auto* dialog = new QFileDialog(window_.get(), tr("Choose Model"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Model documents (*.xml *.quilletxmldoc)")});
    // Beside the document, where its model usually is.
    if (!document_.fileName().isEmpty())
        dialog->setDirectory(QFileInfo(document_.fileName()).absolutePath());
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, &document_, &MyDocument::modelWasChosen);
    dialog->open();
}

} // namespace sorvane
