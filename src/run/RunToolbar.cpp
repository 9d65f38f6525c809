#include "run/RunToolbar.h"

#include "common/PrivateDirectory.h"
#include "run/CommandAvailability.h"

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

QString defaultResultsPath() {
    return PrivateDirectory::resultsPath().value_or(QString());
}
} // namespace

RunToolbar::RunToolbar(RecordSource record, QObject* parent)
    : QObject(parent), record_(std::move(record)), resultsPath_(defaultResultsPath) {
    initToolbarResources();
    runAction_ = itemForItemIdentifier(runIdentifier());
    ostraAction_ = itemForItemIdentifier(ostraIdentifier());
    connect(runAction_, &QAction::triggered, this, &RunToolbar::runSimulationTriggered);
    connect(ostraAction_, &QAction::triggered, this, &RunToolbar::saveToOstraTriggered);
    menu_ = new QMenu(tr("&Simulation"));
    menu_->setObjectName(QStringLiteral("simulationMenu"));
    menu_->addAction(runAction_);
    menu_->addAction(ostraAction_);
    // Opening the menu asks again, like any other moment the commands are shown.
    connect(menu_, &QMenu::aboutToShow, this, &RunToolbar::refresh);
    refresh();
}

RunToolbar::~RunToolbar() {
    if (menuBar_)
        menuBar_->removeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
    delete menu_;
}

QStringList RunToolbar::toolbarAllowedItemIdentifiers() {
    return {runIdentifier(), ostraIdentifier()};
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
    for (const QString& identifier : toolbarDefaultItemIdentifiers())
        toolbar.addAction(identifier == runIdentifier() ? runAction_ : ostraAction_);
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
    const SettingsRecordPtr record = record_ ? record_() : nullptr;
    if (!record)
        return false;
    return CommandAvailability(*record, resultsPath_ ? resultsPath_() : QString()).validateTag(tag);
}

bool RunToolbar::validateToolbarItem(const QAction* item) const {
    return validateTag(tagOf(item));
}

bool RunToolbar::validateMenuItem(const QAction* item) const {
    const int32_t tag = tagOf(item);
    if (tag != RunSimulationTag && tag != ToOstraTag)
        return true;
    return validateTag(tag);
}

void RunToolbar::refresh() {
    const bool runAvailable = validateTag(RunSimulationTag);
    if (runAction_)
        runAction_->setEnabled(runAvailable);
    if (ostraAction_)
        ostraAction_->setEnabled(validateTag(ToOstraTag));
    if (startStopButton_)
        startStopButton_->setEnabled(runAvailable);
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
