#include "app/AppController.h"

#include "app/DocumentMenus.h"
#include "app/PreferencesPanel.h"
#include "app/ReleaseNotesWindow.h"
#include "app/StartWindow.h"
#include "window/DocumentWindow.h"
#include "window/MyDocument.h"

#include <QDir>
#include <QGuiApplication>

namespace sorvane {

AppController::AppController(QObject* parent) : QObject(parent) {
    connect(&documents_, &DocumentController::documentWindowMade, this,
            &AppController::documentWindowMade);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
            });
}

AppController::~AppController() = default;

void AppController::start(const QStringList& paths) {
    applicationDidFinishLaunching();
    for (const QString& path : paths)
        documents_.openDocument(QDir::current().absoluteFilePath(path));
    if (documents_.documents().empty())
        showStartWindow();
}

void AppController::showStartWindow() {
    if (!startWindow_)
        startWindow_ = std::make_unique<StartWindow>(*this);
    startWindow_->refresh();
    startWindow_->show();
}

void AppController::documentWindowMade(MyDocument* document) {
    DocumentMenus::install(*document->window(), *this, document);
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
    }
    preferences_->show();
    preferences_->raise();
    preferences_->activateWindow();
}

ReleaseNotesWindow* AppController::showReleaseNotes() {
    auto* window = new ReleaseNotesWindow;
    window->show();
    return window;
}

} // namespace sorvane
