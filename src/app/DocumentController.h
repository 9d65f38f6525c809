#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace sorvane {

class DocumentWindowController;
class MyDocument;

// Makes, opens, saves, reverts and closes the simulation documents, one window each, and asks
// about unsaved changes before anything is lost. Problems are reported through the alerts.
class DocumentController : public QObject {
    Q_OBJECT
public:
    // Chooses where to save a document; an empty result cancels.
    using SavePathChooser = std::function<QString(MyDocument& document)>;

    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // The open documents, in the order they were made or opened.
    std::vector<MyDocument*> documents() const;
    MyDocument* documentForFile(const QString& path) const;
    // The window that shows an open document; none for a document this controller does not hold.
    DocumentWindowController* windowOf(const MyDocument& document) const;

    // A new untitled document in its own window.
    MyDocument* newDocument();
    // Opens the document at `path` (or brings its window forward when it is already open); a
    // document that cannot be read is reported naming the file and the reason.
    MyDocument* openDocument(const QString& path);
    // The open dialog.
    void openDocumentDialog(QWidget* parent = nullptr);

    // Saves to the document's file, or asks where for an untitled one. False when cancelled or
    // failed (the failure reported).
    bool saveDocument(MyDocument& document);
    bool saveDocumentAs(MyDocument& document);
    bool saveDocumentTo(MyDocument& document, const QString& path);
    // Asks for confirmation when there are changes, then reads the saved file again.
    bool revertDocument(MyDocument& document);

    // Asks first whether to stop a run going on (Stop and Close, Cancel), then about unsaved
    // changes (Save, Cancel, Don't Save); true when the document may close, its run stopped.
    bool canCloseDocument(MyDocument& document);
    // Closes the window after asking; true when it closed.
    bool closeDocument(MyDocument& document);
    // Asks about every running or edited document, then closes them all and quits; a Cancel to
    // any question closes none.
    bool quit();

    // Forgets the recent documents; every list of them follows.
    void clearRecentDocuments();

    void setSavePathChooser(SavePathChooser chooser) { savePathChooser_ = std::move(chooser); }
    void setQuitFunction(std::function<void()> quit) { quit_ = std::move(quit); }

    // The open and save dialogs' filter.
    static QString fileFilter();
    static QString fileExtension() { return QStringLiteral("sorvane"); }

signals:
    // A document's window exists (its menus can be installed).
    void documentWindowMade(sorvane::DocumentWindowController* shown);
    void documentsChanged();
    void recentDocumentsChanged();

private:
    enum class CloseAnswer { Close, SaveAndClose, Cancel };
    CloseAnswer askBeforeClosing(MyDocument& document);
    bool closeAsAnswered(MyDocument& document, CloseAnswer answer);

    MyDocument* adopt(std::unique_ptr<MyDocument> document);
    void forget(MyDocument* document);
    QString defaultSavePath(MyDocument& document);
    QString nextUntitledName();

    // A document and the window that shows it; the window goes first.
    struct OpenDocument {
        std::unique_ptr<MyDocument> document;
        std::unique_ptr<DocumentWindowController> window;
    };
    std::vector<OpenDocument> documents_;
    SavePathChooser savePathChooser_;
    std::function<void()> quit_;
    // Answers Quit has gathered, used when it then closes each window.
    std::map<MyDocument*, CloseAnswer> answeredBeforeClosing_;
    int untitledCount_ = 0;
};

} // namespace sorvane
