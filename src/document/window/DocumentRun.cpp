/*
 * Joins the parts of a document's simulation run: commands, run control, results, alerts and the
 * window's view. The constructor wires the signals that need no window; attachWindow then connects
 * the widgets. After that the toolbar command and the start/stop button both lead to the run
 * control, while saving to Ostra is handled here.
 */
#include "document/window/DocumentRun.h"

#include "document/window/DocumentWindow.h"
#include "run/EngineLaunchSettings.h"
#include "run/OstraClient.h"
#include "run/OstraLauncher.h"

#include "ui_MyDocument.h"

#include <QPushButton>
#include <QToolBar>

namespace sorvane {

DocumentRun::DocumentRun(RunDocument& document, RunToolbar::RecordSource record,
                         RunResults::TopLevelNodes topLevelNodes)
    : record_(record), results_(record, std::move(topLevelNodes), alerts_),
      control_(document, view_, results_, alerts_), commands_(record), launcher_(alerts_) {
    // The window's runs follow the "Run the engine with" preference as it is at each run.
    control_.setEngineLaunch(&EngineLaunchSettings::load);
    connect(&commands_, &RunToolbar::runSimulationTriggered, &control_, &RunControl::runSimulation);
    connect(&commands_, &RunToolbar::saveToOstraTriggered, this, &DocumentRun::saveToOstra);
    // A run's end can change what the commands' availability reads (the results file).
    connect(&control_, &RunControl::runEnded, &commands_, &RunToolbar::refresh);
}

DocumentRun::~DocumentRun() = default;

void DocumentRun::attachWindow(DocumentWindow& window, QToolBar& toolbar) {
    window_ = &window;
    Ui::MyDocument& ui = window.ui();
    view_.attach(ui.statusView, ui.progressIndicator, ui.startStopButton, &window);
    // The callback can outlast the plot tab; the QPointer becomes null when the widget is
    // destroyed, and the redisplay is then skipped.
    view_.setPlotRedisplay([plot = QPointer<QWidget>(ui.plotTab)] {
        if (plot)
            plot->update();
    });
    commands_.install(toolbar, window.menuBar(), &window);
    commands_.setStartStopButton(ui.startStopButton);
    // Each call adds a connection, so attaching the same window twice would make one click act
    // twice.
    connect(ui.startStopButton, &QPushButton::clicked, &control_,
            &RunControl::simulationStartOrAbort);
}

void DocumentRun::saveToOstra() {
    const SettingsRecordPtr record = record_();
    if (!record)
        return;
    // Looked up once, so the choice offered while sending and the start below rest on the same
    // answer.
    const auto ostra = OstraLauncher::executable();
    const OstraSendResult result = OstraClient().saveToOstra(*record, alerts_, ostra.has_value());
    if (result.startOstraChosen && ostra)
        launcher_.startAndSend(*ostra, result.paths, window_);
}

} // namespace sorvane
