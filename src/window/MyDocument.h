#pragma once

#include "common/StatusLine.h"
#include "document/SimulationSettings.h"
#include "run/RunDocument.h"
#include "window/AlertService.h"
#include "window/DocumentChecks.h"
#include "window/RecordEditor.h"
#include "window/SetupTable.h"
#include "window/SetupTablesController.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUuid>

class QTableView;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class DocumentRun;
class DocumentWindow;
class OutlineFilter;
class OutlineModel;
class PlotTabController;
class SettingsControls;
class SetupTableModel;

// One simulation document: its settings record, its model tree and its window. It is the face
// of the simulation; each subsystem's logic lives in its own classes, which it calls.
class MyDocument : public QObject, public RunDocument {
    Q_OBJECT
public:
    explicit MyDocument(QObject* parent = nullptr);
    ~MyDocument() override;

    // ---- Making, reading and writing ----
    // A new, untitled document with the default settings.
    void setUpNewDocument();
    // Reads the document at `path`; on failure nothing changes and the reason is given.
    bool readFromFile(const QString& path, QString* error = nullptr);
    // Writes the document to `path`, which becomes its file; the document is then unedited.
    bool writeToFile(const QString& path, QString* error = nullptr);
    // Reads the document's file again, dropping every change since; false (and nothing changes)
    // when the file cannot be read.
    bool revertToSaved(QString* error = nullptr);

    // Empty for a document never saved.
    QString fileName() const { return fileName_; }
    // The name the window shows: the file's name, or the untitled name given.
    QString displayName() const;
    void setUntitledName(const QString& name);
    // Stable for the document's life and unique across processes; carried by row drags.
    QUuid documentId() const { return documentId_; }

    // ---- The record and its changes ----
    SimulationSettings& settings() { return settings_; }
    SettingsRecordPtr theDictionary() const { return settings_.theDictionary(); }
    void setTheDictionary(SettingsRecordPtr record) {
        settings_.setTheDictionary(std::move(record));
    }
    QUndoStack& undoStack() { return undoStack_; }
    // Edited while the undo stack is away from its clean state.
    bool isDocumentEdited() const override { return !undoStack_.isClean(); }

    // ---- The window ----
    // Builds the window from its layout and runs its set-up; once per document.
    void makeWindow();
    DocumentWindow* window() const { return window_.get(); }
    void showWindows();
    // Stops the timer and lets the window go; the document is finished with.
    void close();

    QToolBar* toolbar() const { return toolbar_; }
    // The window's status bar line: the outcome of the latest run, export or send.
    StatusLine& statusLine() { return statusLine_; }
    QTimer& timer() { return timer_; }

    // ---- Model tree ----
    OutlineModel& outlineModel() { return *outlineModel_; }
    // Shows in the outline only the objects whose name or port path contains `text` (all of
    // them when it is empty), as the outline's filter field does.
    void filterOutline(const QString& text);
    // The record's "modelPath", a relative one taken against the document's folder.
    QString resolvedModelPath() const;
    // Builds and shows the tree of the model document at `path`; false when the build failed on an
    // inconsistent model, which keeps the previous outline.
    bool makeModelTree(const QString& path);
    void updateModelTree();
    // Lets the user choose the model document (a sheet on the window).
    void selectModel();
    // What choosing `path` in that dialog does.
    void modelWasChosen(const QString& path);
    std::optional<QDateTime> modelModification() const { return modelModification_; }
    // How many times the tree was built (tests and diagnostics).
    int modelTreeBuildCount() const { return modelTreeBuilds_; }

    // ---- Set-up tables ----
    // The tables and their views are wired by SetupTablesController; these forward to it.
    SetupTableModel& tableModel(SetupTableKind kind) { return tables_->model(kind); }
    // None before the window exists.
    QTableView* tableView(SetupTableKind kind) const { return tables_->view(kind); }
    void addOrRemoveOutput(TableSegment segment) {
        tables_->addOrRemove(SetupTableKind::Outputs, segment);
    }
    void addOrRemoveInitialization(TableSegment segment) {
        tables_->addOrRemove(SetupTableKind::Initializations, segment);
    }
    void addOrRemoveStepper(TableSegment segment) {
        tables_->addOrRemove(SetupTableKind::Steppers, segment);
    }

    // ---- Running the simulation (the logic lives in DocumentRun) ----
    void runSimulation();
    void sendToOstra();
    bool validateTag(int32_t tag) const;
    DocumentRun& run() { return *run_; }
    // How Run saves the document (the document controller's Save, which asks where for an
    // untitled one); without one, a document with a file is written to it.
    using SaveHandler = std::function<bool(MyDocument& document)>;
    void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }
    const SaveHandler& saveHandler() const { return saveHandler_; }

    // What a run asks of its document.
    void saveDocument(std::function<void(bool saved)> didSave) override;
    QString documentPath() const override { return fileName_; }

    // ---- The plot tab (the logic lives in PlotTabController) ----
    void didSelectTabViewItem(int index);
    // None before the window exists.
    PlotTabController* plot() const { return plot_.get(); }

    // ---- Animation (the view controls act on each tick) ----
    void animationTimer();

signals:
    void editedChanged(bool edited);
    void fileNameChanged(const QString& fileName);

private:
    void setUpWindow();
    void setUpModelTree();
    void installToolbar();
    void registerDragTypes();
    void startTimer();
    void setUpViewControls();
    void refreshEdited();
    void updateWindowTitle();
    void expandOutline();

    QUuid documentId_ = QUuid::createUuid();
    // Before everything that posts to it.
    StatusLine statusLine_;
    SimulationSettings settings_;
    QUndoStack undoStack_;
    RecordEditor editor_{settings_, undoStack_};
    DocumentChecks checks_{[this] { return theDictionary(); }};
    bool lastEdited_ = false;
    QString fileName_;
    QString untitledName_;

    std::unique_ptr<OutlineModel> outlineModel_;
    std::unique_ptr<OutlineFilter> outlineFilter_;
    QTimer outlineFilterPause_;
    std::unique_ptr<SetupTablesController> tables_;
    std::optional<QDateTime> modelModification_;
    int modelTreeBuilds_ = 0;

    std::unique_ptr<DocumentWindow> window_;
    std::unique_ptr<SettingsControls> settingsControls_;
    AlertService::CurrentPresenter alerts_;
    std::unique_ptr<PlotTabController> plot_;
    QPointer<QToolBar> toolbar_;
    QTimer timer_;
    SaveHandler saveHandler_;
    // Last, so a running engine is stopped before anything else of the document goes.
    std::unique_ptr<DocumentRun> run_;
};

} // namespace sorvane
