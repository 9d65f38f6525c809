#include "run/RunToolbar.h"

#include "run/CommandAvailability.h"
#include "run/LaunchedRun.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>

// Outside any namespace, as Qt requires.
static void initToolbarResources() {
    Q_INIT_RESOURCE(toolbar);
}

namespace sorvane {

namespace {
constexpr const char* tagProperty = "commandTag";
} // namespace

RunToolbar::RunToolbar(RecordSource record, QObject* parent)
    : QObject(parent), record_(std::move(record)) {
    initToolbarResources();
    runAction_ = itemForItemIdentifier(runIdentifier());
    stopAction_ = itemForItemIdentifier(stopIdentifier());
    ostraAction_ = itemForItemIdentifier(ostraIdentifier());
    // Shown in the menu beside the items; Escape stops too, anywhere in the window.
    runAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    stopAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Period), QKeySequence(Qt::Key_Escape)});
    runAction_->setToolTip(runToolTip());
    stopAction_->setToolTip(tr("Stop the simulation (Ctrl+. or Esc)"));
    connect(runAction_, &QAction::triggered, this, &RunToolbar::runSimulationTriggered);
    connect(stopAction_, &QAction::triggered, this, &RunToolbar::stopSimulationTriggered);
    connect(ostraAction_, &QAction::triggered, this, &RunToolbar::sendToOstraTriggered);
    menu_ = new QMenu(tr("&Simulation"));
    menu_->setObjectName(QStringLiteral("simulationMenu"));
    menu_->addAction(runAction_);
    menu_->addAction(stopAction_);
    menu_->addAction(ostraAction_);
    // Opening the menu asks again, like any other moment the commands are shown.
    connect(menu_, &QMenu::aboutToShow, this, &RunToolbar::refresh);
    refresh();
}

RunToolbar::~RunToolbar() {
    uninstall();
    delete menu_;
}

void RunToolbar::uninstall() {
    if (menuBar_)
        menuBar_->removeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
    menuBar_ = nullptr;
    window_ = nullptr;
    startStopButton_ = nullptr;
}

QStringList RunToolbar::toolbarAllowedItemIdentifiers() {
    return {runIdentifier(), stopIdentifier(), ostraIdentifier()};
}

QStringList RunToolbar::toolbarDefaultItemIdentifiers() {
    return toolbarAllowedItemIdentifiers();
}

QAction* RunToolbar::itemForItemIdentifier(const QString& identifier) {
    auto* item = new QAction(this);
    item->setObjectName(identifier);
    if (identifier == runIdentifier()) {
        item->setIcon(QIcon(QPixmap(QStringLiteral(":/hernix.jpg"))));
        item->setText(QStringLiteral("Run"));
        item->setProperty(tagProperty, int(RunSimulationTag));
    } else if (identifier == stopIdentifier()) {
        item->setIcon(QIcon(QPixmap(QStringLiteral(":/stop.png"))));
        item->setText(QStringLiteral("Stop"));
    } else if (identifier == ostraIdentifier()) {
        // One picture each; reading the file as an icon set makes the TIFF reader look past its
        // end.
        item->setIcon(QIcon(QPixmap(QStringLiteral(":/ostra.tif"))));
        item->setText(QStringLiteral("Send To Ostra"));
        item->setProperty(tagProperty, int(ToOstraTag));
    }
    return item;
}

void RunToolbar::install(QToolBar& toolbar, QMenuBar* menuBar, QWidget* window) {
    toolbar.setObjectName(toolbarIdentifier());
    toolbar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const QString& identifier : toolbarDefaultItemIdentifiers()) {
        if (identifier == runIdentifier())
            toolbar.addAction(runAction_);
        else if (identifier == stopIdentifier())
            toolbar.addAction(stopAction_);
        else
            toolbar.addAction(ostraAction_);
    }
    if (menuBar) {
        menuBar_ = menuBar;
        menuBar_->installEventFilter(this);
        placeMenu();
    }
    if (window) {
        window_ = window;
        window_->installEventFilter(this);
    }
    refresh();
}

void RunToolbar::setStartStopButton(QPushButton* button) {
    startStopButton_ = button;
    refresh();
}

int32_t RunToolbar::tagOf(const QAction* item) {
    return item ? item->property(tagProperty).toInt() : 0;
}

bool RunToolbar::validateTag(int32_t tag) const {
    if (tag == ToOstraTag) {
        // The files of the run whose results are shown, not whatever the window's settings name
        // now.
        const std::shared_ptr<const LaunchedRun> run = results_ ? results_() : nullptr;
        if (run && run->record) {
            CommandAvailability availability(*run->record, run->resultsPath());
            availability.setDocumentPath(run->documentPath);
            return availability.validateTag(tag);
        }
    }
    const SettingsRecordPtr record = record_ ? record_() : nullptr;
    if (!record)
        return false;
    // Without a run of this document: its output files, when they are all there (a document
    // reopened after a run); the results file of { 1, 1 } needs a run (none is given here).
    CommandAvailability availability(*record, QString());
    if (documentPath_)
        availability.setDocumentPath(documentPath_());
    return availability.validateTag(tag);
}

bool RunToolbar::validateToolbarItem(const QAction* item) const {
    return validateTag(tagOf(item));
}

bool RunToolbar::validateMenuItem(const QAction* item) const {
    if (item && item == stopAction_)
        return stopAvailable();
    const int32_t tag = tagOf(item);
    if (tag == RunSimulationTag)
        return runAvailable(currentRefusal());
    if (tag == ToOstraTag)
        return state_ == RunState::Idle && validateTag(tag);
    return true;
}

QString RunToolbar::currentRefusal() const {
    return runRefusal_ ? runRefusal_() : QString();
}

QString RunToolbar::runToolTip() {
    return tr("Run the simulation");
}

bool RunToolbar::runAvailable(const QString& refusal) const {
    // Run stays available during a run (it starts the run anew), unless the settings are
    // wrong; only while the results are being read is there nothing to start or stop.
    return state_ != RunState::Finishing && validateTag(RunSimulationTag) && refusal.isEmpty();
}

bool RunToolbar::stopAvailable() const {
    return state_ == RunState::Running;
}

void RunToolbar::showRunState(RunState state) {
    state_ = state;
    refresh();
}

void RunToolbar::refresh() {
    // The files to send are not settled until the run has ended.
    const QString refusal = state_ == RunState::Finishing ? QString() : currentRefusal();
    const bool run = runAvailable(refusal);
    const bool stop = stopAvailable();
    if (runAction_) {
        runAction_->setEnabled(run);
        runAction_->setToolTip(refusal.isEmpty() ? runToolTip()
                                                 : tr("Run is unavailable: %1").arg(refusal));
    }
    if (stopAction_)
        stopAction_->setEnabled(stop);
    if (ostraAction_)
        ostraAction_->setEnabled(state_ == RunState::Idle && validateTag(ToOstraTag));
    if (startStopButton_) {
        startStopButton_->setEnabled(state_ == RunState::Idle ? run : stop);
        startStopButton_->setToolTip(runAction_ ? runAction_->toolTip() : refusal);
    }
    if (refusal != shownRefusal_) {
        shownRefusal_ = refusal;
        emit runRefusalChanged(refusal);
    }
}

bool RunToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate)
        refresh();
    else if (watched == menuBar_ && event->type() == QEvent::ActionAdded && !placingMenu_)
        placeMenu();
    return QObject::eventFilter(watched, event);
}

void RunToolbar::placeMenu() {
    // Menus added after this one (File, Edit, Help) arrive later; keep Simulation before Help.
    placingMenu_ = true;
    QAction* own = menu_->menuAction();
    menuBar_->removeAction(own);
    QAction* help = nullptr;
    for (QAction* action : menuBar_->actions()) {
        QString title = action->text();
        title.remove(QLatin1Char('&'));
        if (title == tr("Help"))
            help = action;
    }
    menuBar_->insertAction(help, own);
    placingMenu_ = false;
}

} // namespace sorvane
