/*
 * Joins one document's runs to its window. Commands from the toolbar, menu and start/stop button
 * go to control_, and its state changes come back to set what is available; results_ supplies the
 * run that Run Info and Send To Ostra work on. Connections that need no widgets are made in the
 * constructor, the others in attachWindow. Runs can outlast the window, so the window, actions and
 * tab widgets kept here are held through QPointer.
 */
#include "window/DocumentRun.h"

#include "common/StatusLine.h"
#include "run/CommandAvailability.h"
#include "run/EngineLaunchSettings.h"
#include "run/OstraClient.h"
#include "run/OstraLauncher.h"
#include "run/RunProvenance.h"
#include "window/DocumentWindow.h"
#include "window/RunInfoSheet.h"

#include "ui_MyDocument.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace sorvane {

QString DocumentRun::sentLine(qsizetype files) {
    return files == 1 ? tr("Sent 1 file to Ostra") : tr("Sent %1 files to Ostra").arg(files);
}

// Members are built in the order the class declares them: alerts_, view_ and results_ come before
// control_, which is given all three, and are destroyed after it. Keep that order when adding
// members.
DocumentRun::DocumentRun(RunDocument& document, RunToolbar::RecordSource record)
    : document_(document), record_(record), results_(alerts_),
      control_(document, view_, results_, alerts_), commands_(record), launcher_(alerts_) {
    // The window's runs follow the "Run the engine with" preference as it is at each run.
    control_.setEngineLaunch(&EngineLaunchSettings::load);
    // A sweep of thousands of runs must not bury the log in "Run K of N" lines.
    control_.setLogThinned(true);
    // Passed as functions, so the commands can ask for the run and the path as they are at that
    // moment, not as they were at construction.
    commands_.setResultsSource([this] { return results_.run(); });
    commands_.setDocumentPathSource([&document] { return document.documentPath(); });
    // The one run state drives Run and Stop in the toolbar, the menu and the button.
    connect(&control_, &RunControl::stateChanged, &commands_, &RunToolbar::showRunState);
    connect(&commands_, &RunToolbar::runSimulationTriggered, &control_, &RunControl::runSimulation);
    connect(&commands_, &RunToolbar::stopSimulationTriggered, &control_,
            &RunControl::abortSimulation);
    connect(&commands_, &RunToolbar::sendToOstraTriggered, this, &DocumentRun::sendToOstra);
    // A run's end can change what the commands' availability reads (the results file).
    connect(&control_, &RunControl::runEnded, &commands_, &RunToolbar::refresh);
    // Files handed over once a started Ostra answers are sent too.
    connect(&launcher_, &OstraLauncher::finished, this, [this](const OstraSendResult& result) {
        // The status line is null until setStatusLine is called.
        if (result.status == OstraSendStatus::Sent && statusLine_)
            statusLine_->show(sentLine(result.paths.size()));
    });
}

DocumentRun::~DocumentRun() = default;

void DocumentRun::setStatusLine(StatusLine& line) {
    statusLine_ = &line;
    control_.setStatusLine(&line);
}

void DocumentRun::attachWindow(DocumentWindow& window, QToolBar& toolbar) {
    window_ = &window;
    Ui::MyDocument& ui = window.ui();
    view_.attach(ui.statusView, ui.progressIndicator, ui.startStopButton, &window);
    // view_ belongs to this object, not to the window, so the callback may be called once the tab
    // is gone; the QPointer is null by then.
    view_.setPlotRedisplay([plot = QPointer<QWidget>(ui.plotTab)] {
        if (plot)
            plot->update();
    });
    view_.setResultsNoteSink([this, tabs = QPointer<QTabWidget>(ui.tabView),
                              plot = QPointer<QWidget>(ui.plotTab)](const QString& note) {
        if (!tabs || !plot)
            return;
        // Looked up on each call, because the index changes if tabs are moved; it is -1 when the
        // plot is no longer a page.
        const int index = tabs->indexOf(plot);
        if (index < 0)
            return;
        // The bare title is saved before the first note is added, so notes replace one another
        // instead of piling up: "Plot" becomes "Plot (a)", then "Plot (b)", and an empty note
        // brings back "Plot".
        if (plotTabTitle_.isEmpty())
            plotTabTitle_ = tabs->tabText(index);
        tabs->setTabText(index, note.isEmpty()
                                    ? plotTabTitle_
                                    : QStringLiteral("%1 (%2)").arg(plotTabTitle_, note));
    });
    // Must come before the lines below, which add Resume and Run Info to the commands' own menu.
    commands_.install(toolbar, window.menuBar(), &window);
    QMenu* menu = commands_.menu();
    menu->addSeparator();
    resumeAction_ = menu->addAction(tr("&Resume Simulation"));
    resumeAction_->setObjectName(QStringLiteral("resumeSimulationAction"));
    resumeAction_->setToolTip(tr("Goes on with this document's stopped run from its first "
                                 "unfinished run."));
    connect(resumeAction_, &QAction::triggered, &control_, &RunControl::resumeSimulation);
    runInfoAction_ = menu->addAction(tr("Run &Info…"));
    runInfoAction_->setObjectName(QStringLiteral("runInfoAction"));
    connect(runInfoAction_, &QAction::triggered, this, &DocumentRun::showRunInfo);
    connect(menu, &QMenu::aboutToShow, this, &DocumentRun::refreshRunRecordCommands);
    connect(&control_, &RunControl::stateChanged, this, &DocumentRun::refreshRunRecordCommands);
    // Sets both actions at once, without waiting for a state change or for the menu to open.
    refreshRunRecordCommands();
    commands_.setStartStopButton(ui.startStopButton);
    connect(&view_, &RunWindowView::startStopPressed, &control_,
            &RunControl::simulationStartOrAbort);
}

// Called while the window still exists. Afterwards showRunInfo returns early, and a started Ostra
// is given a null window.
void DocumentRun::detachWindow() {
    commands_.uninstall();
    window_ = nullptr;
}

void DocumentRun::refreshRunRecordCommands() {
    // State changes can still arrive after the window has taken its menu and these actions with
    // it.
    if (!resumeAction_ || !runInfoAction_)
        return;
    const bool idle = control_.state() == RunState::Idle;
    resumeAction_->setEnabled(idle && control_.canResume());
    const std::shared_ptr<const LaunchedRun> run = results_.run();
    // Unlike Resume, this does not require an idle state: a readable record in the run's folder is
    // enough.
    runInfoAction_->setEnabled(run && run->folder &&
                               RunProvenance::read(run->folder->path()).has_value());
}

void DocumentRun::showRunInfo() {
    const std::shared_ptr<const LaunchedRun> run = results_.run();
    if (!run || !run->folder || !window_)
        return;
    QString error;
    // Read again rather than kept from the refresh, since the file may have changed since then; a
    // failed read shows its reason as a sheet.
    const std::optional<QJsonObject> manifest = RunProvenance::read(run->folder->path(), &error);
    if (!manifest) {
        AlertRequest request;
        request.messageText = RunInfoSheet::title();
        request.informativeText = error;
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }
    auto* sheet = new RunInfoSheet(*manifest, window_);
    sheet->open();
}

void DocumentRun::sendToOstra() {
    // The files of the run whose results are on show, with relative paths taken against its
    // document's folder.
    if (control_.state() != RunState::Idle || !commands_.validateTag(ToOstraTag))
        return;
    const std::shared_ptr<const LaunchedRun> run = results_.run();
    // Without a run, the output files the document names (see RunToolbar::validateTag).
    const QStringList paths =
        run && run->record
            ? OstraClient::importWavesPaths(*run->record, run->resultsPath(), run->documentPath)
            : OstraClient::importWavesPaths(*record_(), QString(), document_.documentPath());
    // Looked up once, so the offer to start Ostra and the start itself rely on the same answer.
    const auto ostra = OstraLauncher::executable();
    OstraClient client;
    client.setDocumentPath(run ? run->documentPath : document_.documentPath());
    const OstraSendResult result = client.handOver(paths, alerts_, ostra.has_value());
    if (result.status == OstraSendStatus::Sent && statusLine_)
        statusLine_->show(sentLine(result.paths.size()));
    // Here the files go out later: launcher_ takes them over, and its finished signal, connected
    // in the constructor, updates the status line.
    if (result.startOstraChosen && ostra)
        launcher_.startAndSend(*ostra, result.paths, window_);
}

} // namespace sorvane
