#include "window/DocumentWindow.h"

#include "ui_MyDocument.h"

#include <QCloseEvent>

namespace sorvane {

DocumentWindow::DocumentWindow(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MyDocument>()) {
    ui_->setupUi(this);
    ui_->mainSplitter->setStretchFactor(1, 1);
    ui_->statusSplitter->setStretchFactor(0, 1);
    // The log is read in passing; the set-up and the plot are worked in, so they get the room.
    ui_->statusSplitter->setSizes({560, 150});
    ui_->progressIndicator->setVisible(false);
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (closeHandler_ && !closeHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

} // namespace sorvane
