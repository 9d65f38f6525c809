/*
 * Shows the manual in a text browser that reads it from the application's resources, with buttons
 * to go back, to return to the start and to leave for the desktop's browser. showTopic moves
 * within the window, while manualFile copies the page out of the resources into the cache folder,
 * because another program cannot read a qrc address. openInBrowser runs the copy and then the
 * launch, and reports whichever fails.
 */
#include "app/HelpWindow.h"

#include "app/Resources.h"
#include "common/SafeFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvane {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    initResources();
    setWindowTitle(tr("Sorvane Help"));
    // Closing deletes the window, so a plain pointer kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpView"));
    // Links inside the manual stay in the window; others go to the desktop's browser.
    browser_->setOpenExternalLinks(true);
    browser_->setSource(QUrl(manualUrl()));
    auto* back = new QPushButton(tr("Back"), this);
    // The source was set before backwardAvailable is connected, so the button starts disabled by
    // hand and the signal takes over from there.
    back->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    auto* contents = new QPushButton(tr("Contents"), this);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(QString()); });
    auto* external = new QPushButton(tr("Open in Web Browser"), this);
    external->setObjectName(QStringLiteral("openInBrowserButton"));
    connect(external, &QPushButton::clicked, this, &HelpWindow::openInBrowser);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(external);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(760, 640);
}

// A named topic scrolls the page now loaded without setting the source again.
void HelpWindow::showTopic(const QString& anchor) {
    if (anchor.isEmpty()) {
        browser_->setSource(QUrl(manualUrl()));
        browser_->scrollToAnchor(QString());
        browser_->verticalScrollBar()->setValue(0);
        return;
    }
    browser_->scrollToAnchor(anchor);
}

QString HelpWindow::manualFile(QString* error) {
    // This is a static function that can run before a window was made, and the resources must be
    // registered before the path below is opened.
    initResources();
    QFile manual(QStringLiteral(":/help/sorvane-help.html"));
    if (!manual.open(QIODevice::ReadOnly)) {
        if (error)
            *error = manual.errorString();
        return {};
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (error)
            *error = tr("There is no cache folder to put the manual in.");
        return {};
    }
    const QString path = QDir(folder).filePath(QStringLiteral("sorvane-help.html"));
    SafeFile file(path);
    // The steps stop at the first that fails, and the reason is then taken from the same file
    // object.
    if (!file.open() || !file.write(manual.readAll()) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return path;
}

void HelpWindow::openInBrowser() {
    QString error;
    const QString path = manualFile(&error);
    // An empty path means the copy failed and error holds the reason; with a path, only the launch
    // can have failed.
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::warning(
            this, tr("Sorvane Help"),
            path.isEmpty() ? tr("The manual could not be written for the browser: %1").arg(error)
                           : tr("No web browser could be started. The manual stays here."));
    }
}

} // namespace sorvane
