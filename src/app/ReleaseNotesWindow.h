#pragma once

#include <QWidget>

#include <memory>

class QTextBrowser;

namespace Ui {
class ReleaseNotes;
}

namespace sorvane {

// A window showing the release-notes page from the application's resources.
class ReleaseNotesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReleaseNotesWindow(QWidget* parent = nullptr);
    ~ReleaseNotesWindow() override;

    QTextBrowser* browser() const;
    static QString pageUrl();

private:
    std::unique_ptr<Ui::ReleaseNotes> ui_;
};

} // namespace sorvane
