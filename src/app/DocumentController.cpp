/*
 * Holds the open documents paired with their windows in documents_ and takes them from creation or
 * reading to closing. New and opened documents both go through adopt(), which wires the close and
 * save handlers to this controller and announces the window. To close, closeDocument() closes the
 * window, whose close handler calls canCloseDocument(), and the window's closed signal then leads
 * to forget(), which drops the pair. quit() collects its answers beforehand in
 * answeredBeforeClosing_, so the same path does not ask again. Successful reads and saves also
 * update the recent documents.
 */
#include "app/DocumentController.h"

#include "app/RecentDocuments.h"
#include "common/DialogFolder.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace sorvane {

DocumentController::DocumentController(QObject* parent) : QObject(parent) {
    quit_ = [] { QCoreApplication::quit(); };
    savePathChooser_ = [this](MyDocument& document) { return defaultSavePath(document); };
}

DocumentController::~DocumentController() {
    for (auto& open : documents_)
        open.window->close();
}

// The vector is a copy of the pointers, so closing a document does not disturb a caller's loop
// over it; ownership stays with documents_.
std::vector<MyDocument*> DocumentController::documents() const {
    std::vector<MyDocument*> list;
    for (const auto& open : documents_)
        list.push_back(open.document.get());
    return list;
}

MyDocument* DocumentController::documentForFile(const QString& path) const {
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const auto& open : documents_) {
        // An untitled document has an empty file name and is left out of the comparison, so it
        // never matches a path.
        if (!open.document->fileName().isEmpty() && open.document->fileName() == wanted)
            return open.document.get();
    }
    return nullptr;
}

DocumentWindowController* DocumentController::windowOf(const MyDocument& document) const {
    for (const auto& open : documents_) {
        if (open.document.get() == &document)
            return open.window.get();
    }
    return nullptr;
}

QString DocumentController::fileFilter() {
    return tr("Sorvane simulations (*.sorvane);;All files (*)");
}

QString DocumentController::nextUntitledName() {
    // The count only rises, so names are not reused after a document closes: the first is
    // Untitled, the next Untitled 2, then Untitled 3.
    ++untitledCount_;
    return untitledCount_ == 1 ? tr("Untitled") : tr("Untitled %1").arg(untitledCount_);
}

MyDocument* DocumentController::newDocument() {
    auto document = std::make_unique<MyDocument>();
    document->setUpNewDocument();
    document->setUntitledName(nextUntitledName());
    return adopt(std::move(document));
}

MyDocument* DocumentController::openDocument(const QString& path) {
    // A file found open is not read again, which keeps its unsaved changes and avoids a second
    // document for the same path.
    if (MyDocument* open = documentForFile(path)) {
        windowOf(*open)->showWindows();
        return open;
    }
    // The document is read before it has a window; on failure the unique_ptr destroys it and
    // nothing has been added to documents_.
    auto document = std::make_unique<MyDocument>();
    QString reason;
    if (!document->readFromFile(path, &reason)) {
        AlertService::present(
            {tr("The document “%1” could not be opened.").arg(QFileInfo(path).fileName()),
             reason.isEmpty() ? tr("It is not a simulation document.") : reason,
             {tr("OK")},
             AlertModality::Application});
        return nullptr;
    }
    RecentDocuments::add(path);
    emit recentDocumentsChanged();
    return adopt(std::move(document));
}

void DocumentController::openDocumentDialog(QWidget* parent) {
    // Where the last Open or Save As left off.
    const QStringList paths =
        QFileDialog::getOpenFileNames(parent, tr("Open"), lastDialogFolder(), fileFilter());
    // A cancelled dialog gives an empty list: the remembered folder stays and the loop opens
    // nothing.
    if (!paths.isEmpty())
        rememberDialogFolder(paths.first());
    for (const QString& path : paths)
        openDocument(path);
}

// The order matters: the pair enters documents_ first, so that windowOf() finds it while
// documentWindowMade is handled, and the handlers are set before the window is shown. The lambdas
// keep a bare document pointer, which is why forget() has the window deleted before the document.
MyDocument* DocumentController::adopt(std::unique_ptr<MyDocument> owned) {
    MyDocument* document = owned.get();
    auto shown = std::make_unique<DocumentWindowController>(*document);
    DocumentWindowController* controller = shown.get();
    documents_.push_back({std::move(owned), std::move(shown)});
    DocumentWindow* window = controller->window();
    window->setCloseHandler([this, document] { return canCloseDocument(*document); });
    // A run saves first, the way Save does (asking where for an untitled document).
    document->setSaveHandler([this](MyDocument& saving) { return saveDocument(saving); });
    connect(window, &DocumentWindow::closed, this, [this, document] { forget(document); });
    emit documentWindowMade(controller);
    controller->showWindows();
    emit documentsChanged();
    return document;
}

void DocumentController::forget(MyDocument* document) {
    auto it = std::find_if(documents_.begin(), documents_.end(), [document](const auto& open) {
        return open.document.get() == document;
    });
    // If closing the window below emits closed again, the entry has already left documents_, so
    // the second call ends here.
    if (it == documents_.end())
        return;
    OpenDocument leaving = std::move(*it);
    documents_.erase(it);
    leaving.window->close();
    // The call may come from the document's own window (its menu, its close event): the
    // document goes once that is over, after its window (deletions run in the order asked).
    leaving.window.release()->deleteLater();
    leaving.document.release()->deleteLater();
    emit documentsChanged();
}

bool DocumentController::saveDocument(MyDocument& document) {
    if (document.fileName().isEmpty())
        return saveDocumentAs(document);
    return saveDocumentTo(document, document.fileName());
}

bool DocumentController::saveDocumentAs(MyDocument& document) {
    // An empty path means cancelled; a chooser that was set to an empty function counts the same.
    const QString path = savePathChooser_ ? savePathChooser_(document) : QString();
    if (path.isEmpty())
        return false;
    return saveDocumentTo(document, path);
}

QString DocumentController::defaultSavePath(MyDocument& document) {
    DocumentWindowController* shown = windowOf(document);
    QFileDialog dialog(shown ? shown->window() : nullptr, tr("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(fileFilter());
    dialog.setDefaultSuffix(fileExtension());
    // A saved document's own folder; an untitled one's where the last dialog left off.
    if (document.fileName().isEmpty() && !lastDialogFolder().isEmpty())
        dialog.setDirectory(lastDialogFolder());
    // This only proposes a name: a display name of Untitled gives Untitled.sorvane, while a saved
    // document proposes its own path.
    dialog.selectFile(document.fileName().isEmpty()
                          ? document.displayName() + QLatin1Char('.') + fileExtension()
                          : document.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberDialogFolder(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

bool DocumentController::saveDocumentTo(MyDocument& document, const QString& path) {
    QString reason;
    if (!document.writeToFile(path, &reason)) {
        AlertService::present(
            {tr("The document “%1” could not be saved.").arg(document.displayName()),
             reason,
             {tr("OK")},
             AlertModality::Sheet});
        return false;
    }
    RecentDocuments::add(path);
    emit recentDocumentsChanged();
    return true;
}

void DocumentController::clearRecentDocuments() {
    RecentDocuments::clear();
    emit recentDocumentsChanged();
}

bool DocumentController::revertDocument(MyDocument& document) {
    if (document.fileName().isEmpty())
        return false;
    if (document.isDocumentEdited()) {
        const int answer = AlertService::present(
            {tr("Do you want to revert to the most recently saved version of the document “%1”?")
                 .arg(document.displayName()),
             tr("Your current changes will be lost."),
             {tr("Revert"), tr("Cancel")},
             AlertModality::Sheet});
        // The answer is the position of the button in the list: 0 is Revert, and any other value
        // keeps the changes.
        if (answer != 0)
            return false;
    }
    QString reason;
    if (!document.revertToSaved(&reason)) {
        AlertService::present(
            {tr("The document “%1” could not be reverted.").arg(document.displayName()),
             reason,
             {tr("OK")},
             AlertModality::Sheet});
        return false;
    }
    return true;
}

// Only asks and reports the choice; nothing is saved or stopped here, which lets quit() question
// every document before it acts on one.
DocumentController::CloseAnswer DocumentController::askBeforeClosing(MyDocument& document) {
    if (document.run().isRunning()) {
        const int answer = AlertService::present(
            {tr("The simulation of “%1” is still running.").arg(document.displayName()),
             tr("Closing the document stops it."),
             {tr("Stop and Close"), tr("Cancel")},
             AlertModality::Application});
        if (answer != 0)
            return CloseAnswer::Cancel;
    }
    if (!document.isDocumentEdited())
        return CloseAnswer::Close;
    const int answer =
        AlertService::present({tr("Do you want to save the changes made to the document “%1”?")
                                   .arg(document.displayName()),
                               tr("Your changes will be lost if you don't save them."),
                               {tr("Save"), tr("Cancel"), tr("Don't Save")},
                               AlertModality::Application});
    // The buttons count from 0: Save is 0, Cancel 1 and Don't Save 2. Any other value also falls
    // to Cancel, so the document stays open.
    switch (answer) {
    case 0:
        return CloseAnswer::SaveAndClose;
    case 2:
        return CloseAnswer::Close;
    default:
        return CloseAnswer::Cancel;
    }
}

bool DocumentController::closeAsAnswered(MyDocument& document, CloseAnswer answer) {
    if (answer == CloseAnswer::Cancel)
        return false;
    // Saving comes before stopping: when the save fails or its dialog is cancelled, the document
    // stays open and this method has not stopped its run.
    if (answer == CloseAnswer::SaveAndClose && !saveDocument(document))
        return false;
    document.run().stop();
    return true;
}

bool DocumentController::canCloseDocument(MyDocument& document) {
    if (const auto answered = answeredBeforeClosing_.find(&document);
        answered != answeredBeforeClosing_.end()) {
        // An answer from quit() serves for one close only. It is copied and erased before use, so
        // a later attempt asks again.
        const CloseAnswer answer = answered->second;
        answeredBeforeClosing_.erase(answered);
        return closeAsAnswered(document, answer);
    }
    return closeAsAnswered(document, askBeforeClosing(document));
}

bool DocumentController::closeDocument(MyDocument& document) {
    DocumentWindowController* shown = windowOf(document);
    DocumentWindow* window = shown ? shown->window() : nullptr;
    // Without a window there is no close event to ask about changes, so the document is dropped at
    // once.
    if (!window) {
        answeredBeforeClosing_.erase(&document);
        forget(&document);
        return true;
    }
    // The window's close event asks about changes and, once closed, lets the document go.
    return window->close();
}

bool DocumentController::quit() {
    // Every question first, so that a Cancel for the last document leaves all of them open.
    std::vector<std::pair<MyDocument*, CloseAnswer>> answers;
    for (MyDocument* document : documents()) {
        const CloseAnswer answer = askBeforeClosing(*document);
        if (answer == CloseAnswer::Cancel)
            return false;
        answers.emplace_back(document, answer);
    }
    for (const auto& [document, answer] : answers) {
        // The answer is left where canCloseDocument() picks it up during the close, and erased
        // afterwards in case it was not used. That erase needs the pointer only as a key, since
        // the document may already be on its way out.
        answeredBeforeClosing_[document] = answer;
        const bool closed = closeDocument(*document);
        answeredBeforeClosing_.erase(document);
        // A save that fails or is cancelled stops the quit here, so the application keeps running.
        if (!closed)
            return false;
    }
    if (quit_)
        quit_();
    return true;
}

} // namespace sorvane
