/*
 * Shows the release-notes page from the resources in the text browser of a generated form.
 */
#include "app/ReleaseNotesWindow.h"

#include "app/Resources.h"
#include "ui_ReleaseNotes.h"

#include <QTextBrowser>

namespace sorvane {

ReleaseNotesWindow::ReleaseNotesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::ReleaseNotes>()) {
    initResources();
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // browser() searches the child widgets, so it works only after setupUi has made them.
    browser()->setOpenExternalLinks(true);
    browser()->setSource(QUrl(pageUrl()));
}

// Defined here because unique_ptr needs the complete Ui::ReleaseNotes, which the header only
// declares.
ReleaseNotesWindow::~ReleaseNotesWindow() = default;

QTextBrowser* ReleaseNotesWindow::browser() const {
    // The page view is the last view of the window's content.
    return findChildren<QTextBrowser*>().last();
}

QString ReleaseNotesWindow::pageUrl() {
    return QStringLiteral("qrc:/sorvanereleasenotes.html");
}

} // namespace sorvane
