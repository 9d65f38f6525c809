#pragma once

#include <QMainWindow>

class QListWidget;

namespace sorvane {

class AppController;

// Shown when the program starts with nothing to open: New, Open…, the recent documents and the
// example. It is not a document.
class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StartWindow(AppController& app, QWidget* parent = nullptr);

    // Re-reads the recent documents.
    void refresh();
    QListWidget* recentList() const { return recentList_; }

private:
    AppController& app_;
    QListWidget* recentList_ = nullptr;
};

} // namespace sorvane
