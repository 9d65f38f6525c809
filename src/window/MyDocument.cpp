/*
 * Ties a document's record, undo stack and file to its model tree, checks and runs. Changes to the
 * record come as undo steps or as a whole new record; the edited state follows the stack's clean
 * state. Reading the model feeds one build result to the set-up tables, the checks and the
 * outline, and then refreshes the run commands. Reading a document does not build its tree:
 * setUpModelTree() has to be called once, after which a revert repeats it.
 */
#include "window/MyDocument.h"

#include "common/ControlCharacters.h"
#include "document/ModelModification.h"
#include "document/ModelPathCheck.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/OutputFileCheck.h"
#include "document/SettingKeys.h"
#include "document/SettingsCheck.h"
#include "document/SimulationFile.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/OutlineModel.h"
#include "window/SetSettingCommand.h"
#include "window/SetupTableModels.h"

#include <QFile>
#include <QFileInfo>

namespace sorvane {

MyDocument::MyDocument(QObject* parent) : QObject(parent) {
    outlineModel_ = std::make_unique<OutlineModel>();
    tableModels_ = std::make_unique<SetupTableModels>(settings_, editor_, undoStack_, documentId_);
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
        // When the reason goes, the line is cleared only if it still starts with this text, so a
        // run's outcome shown since then stays.
        const QString line =
            reason.isEmpty() ? QString() : tr("Run is unavailable: %1").arg(reason);
        if (!line.isEmpty())
            statusLine_.show(line);
        else if (statusLine_.text().startsWith(tr("Run is unavailable: ")))
            statusLine_.clear();
    });
    // The tables mark what Run waits for.
    tableModels_->setProblemSource([this] { return checks_.problems(); });
    // Output rows that would write over what a run reads, or over each other.
    checks_.addCheck([this](const SettingsRecord& record) {
        // The file name and the outline's content are read at each check, so a save under another
        // name or a rebuilt tree needs no new registration.
        return checkOutputFiles(record.values(),
                                runFilesOf(record.values(), fileName_, &outlineModel_->content()));
    });
}

MyDocument::~MyDocument() {
    // A running engine is terminated without calling back into a document that is going.
    run_.reset();
    // The undo steps go before the record they change.
    undoStack_.clear();
}

// ---- Making, reading and writing ----

void MyDocument::setUpNewDocument() {
    // Clearing the stack makes the new record the clean state and drops steps that belonged to the
    // earlier one.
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
    // Reached only once the record has loaded, so a failed read leaves the file name and the undo
    // steps as they were.
    fileName_ = QFileInfo(path).absoluteFilePath();
    undoStack_.clear();
    refreshEdited();
    emit displayNameChanged();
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
    // The steps are kept, unlike after a read: undoing past the save makes the document edited,
    // and redoing back to it makes it unedited again.
    undoStack_.setClean();
    refreshEdited();
    if (renamed) {
        emit displayNameChanged();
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
    if (modelTreeSetUp_)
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
    emit displayNameChanged();
}

// ---- Changes ----

void MyDocument::refreshEdited() {
    // Called both by the stack's signal and directly after a load or save; comparing with the last
    // state sent keeps the second call from emitting again.
    const bool edited = isDocumentEdited();
    if (edited != lastEdited_) {
        lastEdited_ = edited;
        emit editedChanged(edited);
    }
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

// Calls didSave exactly once, before returning, so it must hold a callable. With neither a handler
// nor a file the answer is false without an alert; a handler's failure raises none here either.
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

// ---- Set-up tables ----

SetupTableModel& MyDocument::tableModel(SetupTableKind kind) {
    return tableModels_->model(kind);
}

// ---- Model tree ----

QString MyDocument::resolvedModelPath() const {
    const auto record = theDictionary();
    if (!record)
        return {};
    // Resolved anew on each call, because saving the document in another folder can change what a
    // relative path points to.
    return resolveModelPath(record->text(SettingKeys::modelPath), fileName_);
}

void MyDocument::setUpModelTree() {
    modelTreeSetUp_ = true;
    const auto record = theDictionary();
    if (!record || record->text(SettingKeys::modelPath).isEmpty()) {
        // The empty path still goes through the build, so the tables, the checks and the window
        // hear of the missing model.
        makeModelTree(QString());
        modelModification_.reset();
        return;
    }
    const QString path = resolvedModelPath();
    if (makeModelTree(path))
        modelModification_ = modelFileModification(path);
}

// A failed build still reports its problem and replaces the ports; only the outline keeps its old
// tree, and modelTreeRebuilt is not sent. A build that neither succeeded nor failed empties the
// outline and returns true.
bool MyDocument::makeModelTree(const QString& path) {
    ModelTreeBuild build = buildModelTree(path);
    const QString modelProblem = modelPathProblem(path, build).value_or(QString());
    emit modelProblemChanged(modelProblem);
    // The ports are taken from the tree before it is moved into the outline below. They go to the
    // tables first, as the checks then take them by move.
    std::optional<ModelPorts> ports =
        build.built() ? std::optional(modelPortsOf(build.tree)) : std::nullopt;
    tableModels_->setModelPorts(ports);
    checks_.setModelProblem(modelProblem);
    checks_.setModelPorts(std::move(ports));
    // A model file changed on disk neither moves the undo stack nor replaces the record, so the
    // commands are refreshed by hand.
    run_->commands().refresh();
    if (build.failed())
        return false;
    outlineModel_->setContent(build.built() ? std::move(build.tree) : ModelTree());
    emit modelTreeRebuilt();
    return true;
}

void MyDocument::updateModelTree() {
    const auto record = theDictionary();
    if (!record || record->text(SettingKeys::modelPath).isEmpty())
        return;
    const QString path = resolvedModelPath();
    // Without a date nothing is built. The new date is stored only after a successful build, so a
    // failed one leaves the earlier date in place.
    const auto date = modelTreeRebuildTime(path, modelModification_);
    if (date && makeModelTree(path))
        modelModification_ = date;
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
        new SetSettingCommand(editor_, SettingKeys::modelPath, editor_.read(SettingKeys::modelPath),
                              path, tr("Choose Model"));
    command->setAfterChange([this] { setUpModelTree(); });
    // The stack owns the command from here and runs its redo at once, so the callback that
    // rebuilds the tree has to be set before the push.
    undoStack_.push(command);
}

} // namespace sorvane
