#pragma once

#include "app/DocumentController.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace sorvane {

class AboutDialog;
class HelpWindow;
class PreferencesPanel;
class ReleaseNotesWindow;
class StartWindow;

// The application's delegate: starts up without an untitled document, refreshes every document's
// model tree when the application becomes active, and shows the preferences and release notes.
class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    DocumentController& documentController() { return documents_; }

    // Opens the documents named on the command line; with none opened, shows the start window.
    void start(const QStringList& paths);

    bool applicationShouldOpenUntitledFile() const { return false; }
    void applicationDidFinishLaunching() {}
    void applicationDidBecomeActive();

    void preferences();
    // A new release-notes window each time.
    ReleaseNotesWindow* showReleaseNotes();
    // Sorvane Help, at the section `anchor` when given; one window, brought to the front.
    HelpWindow* showHelp(const QString& anchor = QString());
    AboutDialog* showAbout();

    StartWindow* startWindow() const { return startWindow_.get(); }
    PreferencesPanel* preferencesPanel() const { return preferences_.get(); }

private:
    void documentWindowMade(DocumentWindowController* shown);
    void showStartWindow();

    DocumentController documents_;
    std::unique_ptr<StartWindow> startWindow_;
    std::unique_ptr<PreferencesPanel> preferences_;
    QPointer<HelpWindow> help_;
    QPointer<AboutDialog> about_;
};

} // namespace sorvane
