/*
 * Shows an alert request in a blocking message box and returns the index of the chosen button in
 * the request's list. The box's text width is worked out first from its font and screen; both
 * texts are then fitted to it, and whatever was shortened is repeated whole in the details. The
 * helpers for width and paths hold no state, so they work without a box.
 */
#include "window/MessageBoxAlertPresenter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace sorvane {
namespace {

// The position is tested before the text, so the first button accepts even if it reads Cancel.
// Save, Cancel, Discard become accept, reject and destructive.
QMessageBox::ButtonRole roleFor(const QString& text, int index) {
    if (index == 0)
        return QMessageBox::AcceptRole;
    if (text == QMessageBox::tr("Cancel"))
        return QMessageBox::RejectRole;
    return QMessageBox::DestructiveRole;
}

} // namespace

// With an x 7 pixels wide, 70 of them take 490: a 1920 pixel screen gives 490, an 800 pixel one
// 400. The floor of 200 is applied last, so it wins on screens narrower than 400.
int MessageBoxAlertPresenter::textWidth(const QFontMetrics& metrics, int screenWidth) {
    const int path = metrics.horizontalAdvance(QLatin1Char('x')) * 70;
    return std::max(200, std::min(path, screenWidth / 2));
}

QString MessageBoxAlertPresenter::fitPaths(const QString& text, const QFontMetrics& metrics,
                                           int width, bool* shortened) {
    // A word with a slash in it, without the quotes and the stop around it.
    static const QRegularExpression path(QStringLiteral(R"([^\s“”"'(),;]*/[^\s“”"'(),;]*)"));
    QString fitted;
    qsizetype last = 0;
    bool any = false;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString word = match.captured();
        QString stop;
        // The pattern lets full stops and colons into a word, as paths hold them. Those at the end
        // are set aside before measuring and put back in their order, so "/a/b.txt." is measured
        // as "/a/b.txt" and the closing stop survives the shortening.
        while (!word.isEmpty() &&
               (word.endsWith(QLatin1Char('.')) || word.endsWith(QLatin1Char(':')))) {
            stop.prepend(word.back());
            word.chop(1);
        }
        fitted += text.mid(last, match.capturedStart() - last);
        if (metrics.horizontalAdvance(word) > width) {
            word = metrics.elidedText(word, Qt::ElideMiddle, width);
            any = true;
        }
        fitted += word + stop;
        last = match.capturedEnd();
    }
    fitted += text.mid(last);
    if (shortened)
        *shortened = any;
    return fitted;
}

int MessageBoxAlertPresenter::present(const AlertRequest& request) {
    const bool sheet = request.modality == AlertModality::Sheet;
    QMessageBox box(sheet ? QApplication::activeWindow() : nullptr);
    box.setIcon(QMessageBox::Warning);
    const QScreen* screen = box.screen() ? box.screen() : QApplication::primaryScreen();
    const QFontMetrics metrics = box.fontMetrics();
    const int width = textWidth(metrics, screen ? screen->availableGeometry().width() : 1024);
    bool shortText = false;
    bool shortInformative = false;
    box.setText(fitPaths(request.messageText, metrics, width, &shortText));
    box.setInformativeText(fitPaths(request.informativeText, metrics, width, &shortInformative));
    // Nothing shortened is lost: the whole text goes into the details.
    QStringList details;
    // Both texts go in even if just one was shortened, so the details read as the complete
    // message.
    if (shortText || shortInformative)
        details << request.messageText + QLatin1Char('\n') + request.informativeText;
    if (!request.detailedText.isEmpty())
        details << request.detailedText;
    if (!details.isEmpty())
        box.setDetailedText(details.join(QStringLiteral("\n\n")));
    // Wide enough for a path: the box's grid gets a row of that width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    const QStringList buttons =
        request.buttons.isEmpty() ? QStringList{QMessageBox::tr("OK")} : request.buttons;
    // Kept in the order of the request, since the box may lay its buttons out by role and the
    // answer is an index into the request's list.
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
