#include "run/DocumentRun.h"

#include "document/AlertService.h"
#include "document/DocumentWindow.h"
#include "document/MyDocument.h"
#include "document/OutlineModel.h"
#include "run/EngineLaunchSettings.h"
#include "run/OstraClient.h"
#include "run/OstraLauncher.h"

#include <QPushButton>
#include <QToolBar>

namespace sorvane {

DocumentRun::DocumentRun(MyDocument& document)
    : document_(document),
      results_([&document] { return document.theDictionary(); },
               [&document] { return document.outlineModel().content().topLevelNodes(); }, alerts_),
      control_(*this, view_, results_, alerts_),
      commands_([&document] { return document.theDictionary(); }), launcher_(alerts_) {
    // The window's runs follow the "Run the engine with" preference as it is at each run.
    control_.setEngineLaunch(&EngineLaunchSettings::load);
    connect(&commands_, &RunToolbar::runSimulationTriggered, &control_, &RunControl::runSimulation);
    connect(&commands_, &RunToolbar::saveToOstraTriggered, this, &DocumentRun::saveToOstra);
    // What the commands' availability reads: the record, which changes by undo steps alone or is
    // replaced whole, and the results file a run leaves.
    connect(&document.settings(), &SimulationSettings::dictionaryReplaced, &commands_,
            &RunToolbar::refresh);
    connect(&document.undoStack(), &QUndoStack::indexChanged, &commands_, &RunToolbar::refresh);
    connect(&control_, &RunControl::runEnded, &commands_, &RunToolbar::refresh);
}

DocumentRun::~DocumentRun() = default;

void DocumentRun::attachWindow(QToolBar& toolbar) {
    DocumentWindow* window = document_.window();
    view_.attach(document_.statusView(), document_.progressIndicator(), document_.startStopButton(),
                 window);
    view_.setPlotRedisplay([this] {
        if (QWidget* plot = document_.plotTab())
            plot->update();
    });
    commands_.install(toolbar, window ? window->menuBar() : nullptr, window);
    if (QPushButton* button = document_.startStopButton()) {
        commands_.setStartStopButton(button);
        connect(button, &QPushButton::clicked, &control_, &RunControl::simulationStartOrAbort);
    }
}

void DocumentRun::saveToOstra() {
    const SettingsRecordPtr record = document_.theDictionary();
    if (!record)
        return;
    const auto ostra = OstraLauncher::executable();
    const OstraSendResult result = OstraClient().saveToOstra(*record, alerts_, ostra.has_value());
    if (result.startOstraChosen && ostra)
        launcher_.startAndSend(*ostra, result.paths, document_.window());
}

bool DocumentRun::isDocumentEdited() const {
    return document_.isDocumentEdited();
}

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
