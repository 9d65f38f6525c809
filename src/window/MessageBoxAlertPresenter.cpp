#include "window/MessageBoxAlertPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sorvane {
namespace {

QMessageBox::ButtonRole roleFor(const QString& text, int index) {
    if (index == 0)
        return QMessageBox::AcceptRole;
    if (text == QMessageBox::tr("Cancel"))
        return QMessageBox::RejectRole;
    return QMessageBox::DestructiveRole;
}

} // namespace

int MessageBoxAlertPresenter::present(const AlertRequest& request) {
    const bool sheet = request.modality == AlertModality::Sheet;
    QMessageBox box(sheet ? QApplication::activeWindow() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);
    box.setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    const QStringList buttons =
        request.buttons.isEmpty() ? QStringList{QMessageBox::tr("OK")} : request.buttons;
    QList<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i)
        made.append(box.addButton(buttons[i], roleFor(buttons[i], i)));
    box.setDefaultButton(qobject_cast<QPushButton*>(made.first()));
    box.exec();
    const int index = static_cast<int>(made.indexOf(box.clickedButton()));
    if (index >= 0)
        return index;
    // Closed without a button (Escape): the Cancel button if there is one, else the default.
    const int cancel = static_cast<int>(buttons.indexOf(QMessageBox::tr("Cancel")));
    return cancel >= 0 ? cancel : 0;
}

} // namespace sorvane
