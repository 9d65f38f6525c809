#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace sorvane {

// Sorvane Help: the manual shipped inside the application, shown in a window of its own, with a
// button that opens the same pages in the desktop's web browser.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the section `anchor` ("keyboard-and-mouse"), or the start of the manual when empty.
    void showTopic(const QString& anchor);
    QTextBrowser* browser() const { return browser_; }

    static QString manualUrl() { return QStringLiteral("qrc:/help/sorvane-help.html"); }
    // The manual as a file the desktop's browser can open (written into the user's cache, once
    // a run of the application), or empty with the reason.
    static QString manualFile(QString* error = nullptr);

private:
    void openInBrowser();

    QTextBrowser* browser_ = nullptr;
};

} // namespace sorvane
