/*
 * Connects one document to the running of its simulation and to the sending of its results to
 * Ostra. The constructor wires the run control, the commands and the document's change signals
 * together; attachWindow later supplies the toolbar, button and status widgets. Run requests go to
 * the run control, whose state changes flow back to the commands. The document's edited state,
 * saving and path are passed on from the document itself.
 */
#include "run/DocumentRun.h"

#include "document/AlertService.h"
#include "document/DocumentWindow.h"
#include "document/MyDocument.h"
#include "document/OutlineModel.h"
#include "run/EngineLaunchSettings.h"
#include "run/OstraClient.h"
#include "run/OstraLauncher.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace sorvane {

DocumentRun::DocumentRun(MyDocument& document)
    : document_(document), results_(alerts_), control_(*this, view_, results_, alerts_),
      commands_([&document] { return document.theDictionary(); }), launcher_(alerts_) {
    // The window's runs follow the "Run the engine with" preference as it is at each run.
    control_.setEngineLaunch(&EngineLaunchSettings::load);
    // The run is fetched through a function because results_ may hold another one by the time the
    // commands ask.
    commands_.setResultsSource([this] { return results_.run(); });
    // The one run state drives Run/Stop in the toolbar, the menu and the button.
    connect(&control_, &RunControl::stateChanged, &commands_, &RunToolbar::showRunState);
    connect(&commands_, &RunToolbar::runSimulationTriggered, &control_, &RunControl::runOrStop);
    connect(&commands_, &RunToolbar::saveToOstraTriggered, this, &DocumentRun::saveToOstra);
    // What the commands' availability reads: the record, which changes by undo steps alone or is
    // replaced whole, and the results file a run leaves.
    connect(&document.settings(), &SimulationSettings::dictionaryReplaced, &commands_,
            &RunToolbar::refresh);
    // indexChanged also fires on undo and redo, so a step taken back refreshes the commands just
    // as a new edit does.
    connect(&document.undoStack(), &QUndoStack::indexChanged, &commands_, &RunToolbar::refresh);
    connect(&control_, &RunControl::runEnded, &commands_, &RunToolbar::refresh);
}

DocumentRun::~DocumentRun() = default;

void DocumentRun::attachWindow(QToolBar& toolbar) {
    DocumentWindow* window = document_.window();
    view_.attach(document_.statusView(), document_.progressIndicator(), document_.startStopButton(),
                 window);
    // The plot tab is looked up at each redisplay and may be absent, in which case nothing is
    // repainted.
    view_.setPlotRedisplay([this] {
        if (QWidget* plot = document_.plotTab())
            plot->update();
    });
    view_.setResultsNoteSink([this](const QString& note) {
        QTabWidget* tabs = document_.tabView();
        QWidget* plot = document_.plotTab();
        if (!tabs || !plot)
            return;
        const int index = tabs->indexOf(plot);
        if (index < 0)
            return;
        // The bare title is kept once, before a note is first added. With the title "Plot", the
        // notes "a" and then "b" give "Plot (a)" and "Plot (b)"; reading the tab's text each time
        // would give "Plot (a) (b)". An empty note brings the bare title back.
        if (plotTabTitle_.isEmpty())
            plotTabTitle_ = tabs->tabText(index);
        tabs->setTabText(index, note.isEmpty()
                                    ? plotTabTitle_
                                    : QStringLiteral("%1 (%2)").arg(plotTabTitle_, note));
    });
    commands_.install(toolbar, window ? window->menuBar() : nullptr, window);
    if (QPushButton* button = document_.startStopButton()) {
        commands_.setStartStopButton(button);
        connect(button, &QPushButton::clicked, &control_, &RunControl::runOrStop);
    }
}

void DocumentRun::saveToOstra() {
    // The files of the run whose results are on show, with relative paths taken against its
    // document's folder.
    const std::shared_ptr<const LaunchedRun> run = results_.run();
    // The local shared pointer keeps the run alive for the whole hand-over, even if results_
    // changes meanwhile. Nothing is sent unless the run control is idle.
    if (!run || !run->record || control_.state() != RunState::Idle)
        return;
    const auto ostra = OstraLauncher::executable();
    const OstraSendResult result = OstraClient().handOver(
        OstraClient::importWavesPaths(*run->record, run->resultsPath(), run->documentPath), alerts_,
        ostra.has_value());
    // The launcher is looked up once, so the choice offered by handOver and the program started
    // here rest on the same answer; testing ostra also guards the dereference.
    if (result.startOstraChosen && ostra)
        launcher_.startAndSend(*ostra, result.paths, document_.window());
}

bool DocumentRun::isDocumentEdited() const {
    return document_.isDocumentEdited();
}

// Calls didSave once, before returning, on success and failure alike. A save handler takes
// precedence over writing to the document's file. With neither a handler nor a file name, the
// result is false and no alert is shown; only a failed writeToFile raises one here.
void DocumentRun::saveDocumentWithDelegate(std::function<void(bool saved)> didSave) {
    bool saved = false;
    if (const MyDocument::SaveHandler& save = document_.saveHandler()) {
        saved = save(document_);
    } else if (!document_.fileName().isEmpty()) {
        QString error;
        saved = document_.writeToFile(document_.fileName(), &error);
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

QString DocumentRun::documentPath() const {
    return document_.fileName();
}

} // namespace sorvane
