/*
 * Ties the application's windows together: opens the documents named at start, gives new document
 * windows their menus, and makes the start, preferences, help and about windows when first needed.
 * start() opens the paths through documents_; a newly opened document comes back through the
 * documentWindowMade signal, which installs the menus and hides the start window. The start and
 * preferences windows are owned through unique_ptr, while help and about are held by QPointer and
 * deleted in the destructor.
 */
#include "app/AppController.h"

#include "app/AboutDialog.h"
#include "app/DocumentMenus.h"
#include "app/HelpWindow.h"
#include "app/PreferencesPanel.h"
#include "app/ReleaseNotesWindow.h"
#include "app/StartWindow.h"
#include "window/DocumentWindow.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"
#include "window/ScreenPlacement.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>

namespace sorvane {

AppController::AppController(QObject* parent) : QObject(parent) {
    connect(&documents_, &DocumentController::documentWindowMade, this,
            &AppController::documentWindowMade);
    // qGuiApp has to exist by now, so the application object must be constructed before this
    // controller.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
            });
}

AppController::~AppController() {
    // The help and about windows belong to no other window; they go with the application.
    delete help_;
    delete about_;
}

void AppController::start(const QStringList& paths) {
    applicationDidFinishLaunching();
    // Relative paths are taken from the current directory: with /data current, run.sorvane becomes
    // /data/run.sorvane, and an absolute path stays as it is.
    for (const QString& path : paths)
        documents_.openDocument(QDir::current().absoluteFilePath(path));
    // The open documents are counted, not the paths, so the start window also appears when no
    // given file could be read.
    if (documents_.documents().empty())
        showStartWindow();
}

void AppController::showStartWindow() {
    if (!startWindow_)
        startWindow_ = std::make_unique<StartWindow>(*this);
    startWindow_->refresh();
    placeInsideScreen(*startWindow_);
    startWindow_->show();
}

void AppController::documentWindowMade(DocumentWindowController* shown) {
    // adopt() emits the signal before it shows the window, so the menus are in place when the
    // window first appears.
    DocumentMenus::install(*shown->window(), *this, shown);
    // The start window has done its job once a document is on screen.
    if (startWindow_)
        startWindow_->hide();
}

void AppController::applicationDidBecomeActive() {
    for (MyDocument* document : documents_.documents())
        document->updateModelTree();
}

void AppController::preferences() {
    if (!preferences_) {
        preferences_ = std::make_unique<PreferencesPanel>();
        connect(preferences_.get(), &PreferencesPanel::clearRecentDocumentsRequested, &documents_,
                &DocumentController::clearRecentDocuments);
        // Sizing and placing happen only on creation, so a later call leaves the panel where the
        // user moved it.
        preferences_->adjustSize();
        placeInsideScreen(*preferences_, QApplication::activeWindow());
    }
    preferences_->show();
    preferences_->raise();
    preferences_->activateWindow();
}

ReleaseNotesWindow* AppController::showReleaseNotes() {
    auto* window = new ReleaseNotesWindow;
    placeInsideScreen(*window, QApplication::activeWindow());
    window->show();
    return window;
}

HelpWindow* AppController::showHelp(const QString& anchor) {
    if (!help_) {
        help_ = new HelpWindow;
        placeInsideScreen(*help_, QApplication::activeWindow());
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
    help_->showTopic(anchor);
    return help_;
}

AboutDialog* AppController::showAbout() {
    if (!about_) {
        about_ = new AboutDialog;
        about_->adjustSize();
        placeInsideScreen(*about_, QApplication::activeWindow());
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
    return about_;
}

} // namespace sorvane
