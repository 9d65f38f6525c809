/*
 * Builds the File, Edit and Help menus of a window and binds their commands to the application and
 * document controllers. install() adds the menus in that order, and a null window controller
 * leaves out the commands that act on a document. The actions capture the two controllers by
 * reference, so these have to outlive the menus, while the document and its window controller are
 * held through QPointer because they can go first. fillRecentMenu() rebuilds the Open Recent
 * entries each time that submenu is about to show.
 */
#include "app/DocumentMenus.h"

#include "app/AppController.h"
#include "app/DocumentController.h"
#include "app/RecentDocuments.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace sorvane::DocumentMenus {
namespace {

// The desktop's keys for a standard command, and always the usual ones too (some desktops bind
// none, or others only).
QList<QKeySequence> keys(QKeySequence::StandardKey key, const char* usual) {
    // The desktop's keys stay first and the usual one is appended only when missing: bindings
    // without Ctrl+N gain it, and an empty list becomes just Ctrl+N.
    QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    const QKeySequence usualKeys(QString::fromLatin1(usual));
    if (!bindings.contains(usualKeys))
        bindings.append(usualKeys);
    return bindings;
}

QAction* addAction(QMenu* menu, const QString& text, const QList<QKeySequence>& shortcuts,
                   std::function<void()> slot) {
    QAction* action = menu->addAction(text);
    action->setShortcuts(shortcuts);
    // The menu is the receiver, so the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu, std::move(slot));
    return action;
}

void addFileMenu(QMainWindow& window, AppController& app, MyDocument* document) {
    DocumentController& documents = app.documentController();
    QMenu* file = window.menuBar()->addMenu(QObject::tr("&File"));
    addAction(file, QObject::tr("&New"), keys(QKeySequence::New, "Ctrl+N"),
              [&documents] { documents.newDocument(); });
    addAction(file, QObject::tr("&Open…"), keys(QKeySequence::Open, "Ctrl+O"),
              [&documents, &window] { documents.openDocumentDialog(&window); });
    QMenu* recent = file->addMenu(QObject::tr("Open &Recent"));
    // Refilled whenever it opens, since documents opened or saved from another window change the
    // list too.
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &app] { fillRecentMenu(*recent, app); });
    fillRecentMenu(*recent, app);
    file->addSeparator();
    if (document) {
        // The pointer turns null once the document is deleted, so an action triggered after that
        // does nothing.
        QPointer<MyDocument> doc(document);
        addAction(file, QObject::tr("&Close"), keys(QKeySequence::Close, "Ctrl+W"),
                  [&documents, doc] {
                      if (doc)
                          documents.closeDocument(*doc);
                  });
        addAction(file, QObject::tr("&Save"), keys(QKeySequence::Save, "Ctrl+S"),
                  [&documents, doc] {
                      if (doc)
                          documents.saveDocument(*doc);
                  });
        addAction(file, QObject::tr("Save &As…"), keys(QKeySequence::SaveAs, "Ctrl+Shift+S"),
                  [&documents, doc] {
                      if (doc)
                          documents.saveDocumentAs(*doc);
                  });
        QAction* revert = addAction(file, QObject::tr("Re&vert to Saved"), {}, [&documents, doc] {
            if (doc)
                documents.revertDocument(*doc);
        });
        // Revert is enabled only with both a file and unsaved changes. Either can change alone, so
        // both signals rerun the check, and the direct call after them sets the first state: an
        // untitled document starts with it disabled.
        auto updateRevert = [revert, doc] {
            revert->setEnabled(doc && !doc->fileName().isEmpty() && doc->isDocumentEdited());
        };
        QObject::connect(document, &MyDocument::editedChanged, revert, updateRevert);
        QObject::connect(document, &MyDocument::fileNameChanged, revert, updateRevert);
        updateRevert();
        file->addSeparator();
    }
    addAction(file, QObject::tr("&Quit"), keys(QKeySequence::Quit, "Ctrl+Q"),
              [&documents] { documents.quit(); });
}

void addEditMenu(QMainWindow& window, AppController& app, DocumentWindowController* shown) {
    QMenu* edit = window.menuBar()->addMenu(QObject::tr("&Edit"));
    if (shown) {
        MyDocument* document = &shown->document();
        // The undo stack keeps these two actions' enabled state and text in step with its
        // commands, so no update code is needed here.
        QAction* undo = document->undoStack().createUndoAction(edit, QObject::tr("&Undo"));
        undo->setShortcuts(QKeySequence::Undo);
        QAction* redo = document->undoStack().createRedoAction(edit, QObject::tr("&Redo"));
        redo->setShortcuts(QKeySequence::Redo);
        edit->addAction(undo);
        edit->addAction(redo);
        edit->addSeparator();
        addAction(edit, QObject::tr("Choose &Model…"), {},
                  [controller = QPointer<DocumentWindowController>(shown)] {
                      if (controller)
                          controller->selectModel();
                  });
        edit->addSeparator();
    }
    QAction* preferences =
        addAction(edit, QObject::tr("&Preferences…"), keys(QKeySequence::Preferences, "Ctrl+,"),
                  [&app] { app.preferences(); });
    // The role lets macOS move this item to the application menu; elsewhere it stays under Edit.
    preferences->setMenuRole(QAction::PreferencesRole);
}

void addHelpMenu(QMainWindow& window, AppController& app) {
    QMenu* help = window.menuBar()->addMenu(QObject::tr("&Help"));
    addAction(help, QObject::tr("Sorvane &Help"), keys(QKeySequence::HelpContents, "F1"),
              [&app] { app.showHelp(); });
    addAction(help, QObject::tr("&Keyboard and Mouse"), {},
              [&app] { app.showHelp(QStringLiteral("keyboard-and-mouse")); });
    addAction(help, QObject::tr("&Release Notes"), {}, [&app] { app.showReleaseNotes(); });
    help->addSeparator();
    QAction* about =
        addAction(help, QObject::tr("&About Sorvane"), {}, [&app] { app.showAbout(); });
    about->setMenuRole(QAction::AboutRole);
}

} // namespace

// Adds to the menu bar without clearing it, so it is meant to run once for each window; a second
// call would repeat the menus.
void install(QMainWindow& window, AppController& app, DocumentWindowController* shown) {
    addFileMenu(window, app, shown ? &shown->document() : nullptr);
    addEditMenu(window, app, shown);
    addHelpMenu(window, app);
}

void fillRecentMenu(QMenu& menu, AppController& app) {
    // clear() deletes the actions the menu owns, and their connections with them, so refilling
    // does not pile up entries.
    menu.clear();
    const QStringList paths = RecentDocuments::paths();
    const QStringList names = RecentDocuments::displayNames(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // names[i] belongs to paths[i]. The lambda below captures the path by value because the
        // list is gone by the time the action fires.
        const QString& path = paths[i];
        QAction* action = menu.addAction(names[i]);
        action->setToolTip(path);
        QObject::connect(action, &QAction::triggered, &menu,
                         [&app, path] { app.documentController().openDocument(path); });
    }
    if (!paths.isEmpty())
        menu.addSeparator();
    QAction* clear = menu.addAction(QObject::tr("Clear Menu"));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, &menu,
                     [&app] { app.documentController().clearRecentDocuments(); });
}

} // namespace sorvane::DocumentMenus
