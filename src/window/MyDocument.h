#pragma once

#include "common/StatusLine.h"
#include "document/SimulationSettings.h"
#include "run/RunDocument.h"
#include "window/AlertService.h"
#include "window/DocumentChecks.h"
#include "window/RecordEditor.h"
#include "window/SetupTable.h"

#include <QDateTime>
#include <QObject>
#include <QUndoStack>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class DocumentRun;
class OutlineModel;
class SetupTableModel;
class SetupTableModels;

// One simulation document: its settings record and undo stack, its file, the tree of the model it
// names and its runs. It holds no widget; its window (DocumentWindowController) follows it through
// its signals.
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
    RecordEditor& editor() { return editor_; }
    // Edited while the undo stack is away from its clean state.
    bool isDocumentEdited() const override { return !undoStack_.isClean(); }

    // The outcome of the latest run, export or send, as the window's status bar shows it.
    StatusLine& statusLine() { return statusLine_; }

    // ---- Model tree ----
    OutlineModel& outlineModel() { return *outlineModel_; }
    // The record's "modelPath", a relative one taken against the document's folder.
    QString resolvedModelPath() const;
    // Builds the tree of the model document at `path`; false when the build failed on an
    // inconsistent model, which keeps the previous tree.
    bool makeModelTree(const QString& path);
    // Builds the tree of the model the record names. From then on a revert builds it again.
    void setUpModelTree();
    // Builds the tree again when the model's file changed since it was built.
    void updateModelTree();
    // What choosing `path` as the model does: one undoable change of "modelPath".
    void modelWasChosen(const QString& path);
    std::optional<QDateTime> modelModification() const { return modelModification_; }

    // ---- Set-up tables ----
    SetupTableModels& tableModels() { return *tableModels_; }
    SetupTableModel& tableModel(SetupTableKind kind);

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

signals:
    void editedChanged(bool edited);
    void fileNameChanged(const QString& fileName);
    // The file's name or the untitled name changed: what displayName() gives.
    void displayNameChanged();
    // The outline's content was replaced by a newly built tree.
    void modelTreeRebuilt();
    // Each time the model is read: why it gives no model, empty when it gives one.
    void modelProblemChanged(const QString& problem);

private:
    void refreshEdited();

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
    std::unique_ptr<SetupTableModels> tableModels_;
    std::optional<QDateTime> modelModification_;
    bool modelTreeSetUp_ = false;

    AlertService::CurrentPresenter alerts_;
    SaveHandler saveHandler_;
    // Last, so a running engine is stopped before anything else of the document goes.
    std::unique_ptr<DocumentRun> run_;
};

} // namespace sorvane
