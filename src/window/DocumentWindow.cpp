#include "window/DocumentWindow.h"

#include "render/ElidedLabel.h"
#include "ui_MyDocument.h"

#include <QCloseEvent>
#include <QStatusBar>

namespace sorvane {

DocumentWindow::DocumentWindow(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MyDocument>()) {
    ui_->setupUi(this);
    ui_->mainSplitter->setStretchFactor(1, 1);
    ui_->statusSplitter->setStretchFactor(0, 1);
    // The log is read in passing; the set-up and the plot are worked in, so they get the room.
    ui_->statusSplitter->setSizes({560, 150});
    ui_->progressIndicator->setVisible(false);
    // A widget of the bar rather than its passing message: a menu's status tips pass over it
    // without wiping it out.
    statusLine_ = new ElidedLabel(QString(), this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusBar()->addWidget(statusLine_, 1);
}

void DocumentWindow::showStatusLine(const QString& text) {
    statusLine_->setText(text);
    statusLine_->setToolTip(text);
}

QString DocumentWindow::statusLineText() const {
    return statusLine_->text();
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
