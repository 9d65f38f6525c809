#include "window/MyDocument.h"

#include "common/ControlCharacters.h"
#include "document/ModelModification.h"
#include "document/ModelPathCheck.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/OutputFileCheck.h"
#include "document/SettingsCheck.h"
#include "document/SimulationFile.h"
#include "render/PlotTabController.h"
#include "ui_MyDocument.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/OutlineFilter.h"
#include "window/OutlineModel.h"
#include "window/ScreenPlacement.h"
#include "window/SetSettingCommand.h"
#include "window/SettingsControls.h"

#include <QFile>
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

MyDocument::MyDocument(QObject* parent) : QObject(parent) {
    outlineModel_ = std::make_unique<OutlineModel>();
    outlineFilter_ = std::make_unique<OutlineFilter>(*outlineModel_);
    tables_ = std::make_unique<SetupTablesController>(settings_, editor_, undoStack_, documentId_);
    connect(&undoStack_, &QUndoStack::cleanChanged, this, &MyDocument::refreshEdited);
    run_ = std::make_unique<DocumentRun>(*this, [this] { return theDictionary(); });
    run_->setStatusLine(statusLine_);
    // What the commands' availability reads: the record, which changes by undo steps alone or is
    // replaced whole.
    connect(&settings_, &SimulationSettings::dictionaryReplaced, &run_->commands(),
            &RunToolbar::refresh);
    connect(&undoStack_, &QUndoStack::indexChanged, &run_->commands(), &RunToolbar::refresh);
    // While the window marks a setting as wrong, Run waits and says why.
    run_->commands().setRunRefusalSource([this] { return checks_.runRefusal(); });
    // The reason goes to the status line too; the line it put there goes when the reason does.
    connect(&run_->commands(), &RunToolbar::runRefusalChanged, this, [this](const QString& reason) {
        const QString line =
            reason.isEmpty() ? QString() : tr("Run is unavailable: %1").arg(reason);
        if (!line.isEmpty())
            statusLine_.show(line);
        else if (statusLine_.text().startsWith(tr("Run is unavailable: ")))
            statusLine_.clear();
    });
    // The tables mark what Run waits for.
    tables_->setProblemSource([this] { return checks_.problems(); });
    // Output rows that would write over what a run reads, or over each other.
    checks_.addCheck([this](const SettingsRecord& record) {
        return checkOutputFiles(record.values(),
                                runFilesOf(record.values(), fileName_, &outlineModel_->content()));
    });
}

MyDocument::~MyDocument() {
    timer_.stop();
    // The plot goes first: it reads the run's results.
    plot_.reset();
    // A running engine is terminated without calling back into a document that is going.
    run_.reset();
    // The views go before the models they show; the undo steps before the record they change.
    settingsControls_.reset();
    window_.reset();
    undoStack_.clear();
}

// ---- Making, reading and writing ----

void MyDocument::setUpNewDocument() {
    settings_.setUpNewDocument();
    undoStack_.clear();
    refreshEdited();
}

bool MyDocument::readFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!settings_.loadDataRepresentation(file.readAll(), error))
        return false;
    fileName_ = QFileInfo(path).absoluteFilePath();
    undoStack_.clear();
    refreshEdited();
    updateWindowTitle();
    emit fileNameChanged(fileName_);
    return true;
}

bool MyDocument::writeToFile(const QString& path, QString* error) {
    const auto record = theDictionary();
    if (!record) {
        if (error)
            *error = tr("The document holds no settings.");
        return false;
    }
    if (!SimulationFile::writeToURL(*record, path, fileName_, error))
        return false;
    const QString written = QFileInfo(path).absoluteFilePath();
    const bool renamed = written != fileName_;
    fileName_ = written;
    undoStack_.setClean();
    refreshEdited();
    if (renamed) {
        updateWindowTitle();
        emit fileNameChanged(fileName_);
    }
    return true;
}

bool MyDocument::revertToSaved(QString* error) {
    if (fileName_.isEmpty()) {
        if (error)
            *error = tr("The document has never been saved.");
        return false;
    }
    if (!readFromFile(fileName_, error))
        return false;
    if (window_)
        setUpModelTree();
    return true;
}

QString MyDocument::displayName() const {
    if (!fileName_.isEmpty())
        return QFileInfo(fileName_).fileName();
    return untitledName_.isEmpty() ? tr("Untitled") : untitledName_;
}

void MyDocument::setUntitledName(const QString& name) {
    untitledName_ = name;
    updateWindowTitle();
}

// ---- Changes ----

void MyDocument::refreshEdited() {
    const bool edited = isDocumentEdited();
    if (window_)
        window_->setWindowModified(edited);
    if (edited != lastEdited_) {
        lastEdited_ = edited;
        emit editedChanged(edited);
    }
}

void MyDocument::updateWindowTitle() {
    if (!window_)
        return;
    window_->setWindowTitle(displayName() + QStringLiteral("[*]"));
    window_->setWindowFilePath(fileName_);
}

// ---- The window ----

void MyDocument::makeWindow() {
    if (window_)
        return;
    window_ = std::make_unique<DocumentWindow>();
    auto& ui = window_->ui();
    ui.outlineView->setModel(outlineModel_.get());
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
    connect(&outlineFilterPause_, &QTimer::timeout, this, [this] {
        if (window_)
            filterOutline(window_->ui().outlineFilterField->text());
    });
    tables_->attachWindow(ui);
    settingsControls_ = std::make_unique<SettingsControls>(ui, settings_, editor_, undoStack_);
    connect(ui.selectModelButton, &QPushButton::clicked, this, &MyDocument::selectModel);
    plot_ = std::make_unique<PlotTabController>(run_->results(), *ui.plotTab, alerts_);
    plot_->setNoteSink([window = window_.get()](const QString& note) {
        if (note.isEmpty())
            window->statusBar()->clearMessage();
        else
            window->statusBar()->showMessage(note);
    });
    if (PlotPanel* panel = plot_->panel()) {
        connect(panel, &PlotPanel::exported, this, [this](const QString& path) {
            statusLine_.show(tr("Wrote %1").arg(QFileInfo(path).fileName()));
        });
        connect(panel, &PlotPanel::exportStarted, this, [this](const QString& path) {
            statusLine_.show(tr("Writing %1…").arg(QFileInfo(path).fileName()));
        });
        connect(panel, &PlotPanel::exportFailed, this, [this](const QString& path) {
            statusLine_.show(tr("%1 was not written").arg(QFileInfo(path).fileName()));
        });
    }
    connect(ui.tabView, &QTabWidget::currentChanged, this, &MyDocument::didSelectTabViewItem);
    window_->showStatusLine(statusLine_.text());
    connect(&statusLine_, &StatusLine::changed, window_.get(), &DocumentWindow::showStatusLine);
    updateWindowTitle();
    refreshEdited();
    setUpWindow();
}

void MyDocument::showWindows() {
    makeWindow();
    if (!window_->isVisible())
        placeInsideScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MyDocument::close() {
    timer_.stop();
    if (plot_)
        plot_->stopAnimation();
    if (window_) {
        window_->setCloseHandler({});
        window_->hide();
    }
}

// ---- Window set-up ----

void MyDocument::setUpWindow() {
    // A model that cannot be built leaves the outline empty; the rest of the set-up still runs.
    setUpModelTree();
    installToolbar();
    registerDragTypes();
    startTimer();
    setUpViewControls();
}

void MyDocument::setUpModelTree() {
    const auto record = theDictionary();
    if (!record || record->text(QStringLiteral("modelPath")).isEmpty()) {
        makeModelTree(QString());
        modelModification_.reset();
        return;
    }
    const QString path = resolvedModelPath();
    if (makeModelTree(path))
        modelModification_ = modelFileModification(path);
}

void MyDocument::installToolbar() {
    // The toolbar's items are the run commands, added by the command availability.
    toolbar_ = window_->addToolBar(tr("Standard"));
    toolbar_->setObjectName(QStringLiteral("standard"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    run_->attachWindow(*window_, *toolbar_);
}

void MyDocument::registerDragTypes() {
    tables_->registerDragTypes();
    QTreeView* outline = window_->ui().outlineView;
    outline->setDragEnabled(true);
    outline->setDragDropMode(QAbstractItemView::DragOnly);
    outline->setDefaultDropAction(Qt::CopyAction);
}

void MyDocument::startTimer() {
    // Sixty ticks a second, also while a control is being dragged (Qt timers keep firing then).
    const float interval = 1.0f / 60.0f;
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(std::chrono::milliseconds(std::lround(interval * 1000.0f)));
    connect(&timer_, &QTimer::timeout, this, &MyDocument::animationTimer, Qt::UniqueConnection);
    timer_.start();
}

void MyDocument::setUpViewControls() {
    // The camera's standard position, then the light range (−5 … 20).
    if (plot_)
        plot_->setUpViewControls();
}

// ---- Running the simulation ----

void MyDocument::runSimulation() {
    run_->control().runSimulation();
}
void MyDocument::sendToOstra() {
    run_->sendToOstra();
}
bool MyDocument::validateTag(int32_t tag) const {
    return run_->validateTag(tag);
}

void MyDocument::animationTimer() {
    if (plot_)
        plot_->animationTimer();
}

// ---- The plot tab ----

void MyDocument::didSelectTabViewItem(int index) {
    if (plot_ && window_)
        plot_->didSelectTabViewItem(window_->ui().tabView->widget(index));
}

void MyDocument::saveDocument(std::function<void(bool saved)> didSave) {
    bool saved = false;
    if (saveHandler_) {
        saved = saveHandler_(*this);
    } else if (!fileName_.isEmpty()) {
        QString error;
        saved = writeToFile(fileName_, &error);
        if (!saved) {
            AlertRequest request;
            request.messageText = tr("The document could not be saved.");
            request.informativeText = error;
            request.modality = AlertModality::Sheet;
            alerts_.present(request);
        }
    }
    didSave(saved);
}

// ---- Model tree ----

QString MyDocument::resolvedModelPath() const {
    const auto record = theDictionary();
    if (!record)
        return {};
    return resolveModelPath(record->text(QStringLiteral("modelPath")), fileName_);
}

bool MyDocument::makeModelTree(const QString& path) {
    ModelTreeBuild build = buildModelTree(path);
    const QString modelProblem = modelPathProblem(path, build).value_or(QString());
    if (settingsControls_)
        settingsControls_->setModelProblem(modelProblem);
    std::optional<ModelPorts> ports =
        build.built() ? std::optional(modelPortsOf(build.tree)) : std::nullopt;
    tables_->setModelPorts(ports);
    checks_.setModelProblem(modelProblem);
    checks_.setModelPorts(std::move(ports));
    run_->commands().refresh();
    if (build.failed())
        return false;
    ++modelTreeBuilds_;
    outlineModel_->setContent(build.built() ? std::move(build.tree) : ModelTree());
    expandOutline();
    return true;
}

void MyDocument::expandOutline() {
    if (!window_)
        return;
    // The view lays expanded items out recursively: a model nested thousands of levels deep
    // opens expanded only so far, and the user opens the rest.
    constexpr int expandedLevels = 200;
    QTreeView* outline = window_->ui().outlineView;
    if (outlineModel_->depth() <= expandedLevels)
        outline->expandAll();
    else
        outline->expandToDepth(expandedLevels - 1);
}

void MyDocument::filterOutline(const QString& text) {
    outlineFilterPause_.stop();
    outlineFilter_->setText(text);
    if (!window_)
        return;
    // The outline itself while nothing is asked for: the view then shows the model as it is.
    QTreeView* outline = window_->ui().outlineView;
    QAbstractItemModel* shown = outlineFilter_->text().isEmpty()
                                    ? static_cast<QAbstractItemModel*>(outlineModel_.get())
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

void MyDocument::updateModelTree() {
    const auto record = theDictionary();
    if (!record || record->text(QStringLiteral("modelPath")).isEmpty())
        return;
    const QString path = resolvedModelPath();
    const auto date = modelTreeRebuildTime(path, modelModification_);
    if (date && makeModelTree(path))
        modelModification_ = date;
}

void MyDocument::selectModel() {
    auto* dialog = new QFileDialog(window_.get(), tr("Choose Model"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Model documents (*.xml *.quilletxmldoc)")});
    // Beside the document, where its model usually is.
    if (!fileName_.isEmpty())
        dialog->setDirectory(QFileInfo(fileName_).absolutePath());
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, &MyDocument::modelWasChosen);
    dialog->open();
}

void MyDocument::modelWasChosen(const QString& path) {
    // A name the document could not hold is refused here, not at the next save.
    std::optional<QString> problem = controlCharacterProblem(path);
    if (!problem)
        problem = fileNameProblem(path, tr("The model's name"));
    if (problem) {
        AlertService::present(
            {tr("This model cannot be chosen."), *problem, {}, AlertModality::Sheet});
        return;
    }
    auto* command =
        new SetSettingCommand(editor_, QStringLiteral("modelPath"),
                              editor_.read(QStringLiteral("modelPath")), path, tr("Choose Model"));
    command->setAfterChange([this] { setUpModelTree(); });
    undoStack_.push(command);
}

} // namespace sorvane
