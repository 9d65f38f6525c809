/*
 * Fits a window's size to the screen's available area first and then its position, since the
 * position limits depend on the final size.
 */
#include "window/ScreenPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace sorvane {

void placeInsideScreen(QWidget& window, const QWidget* near) {
    QScreen* screen = near ? near->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the frame the window manager adds around the window.
    constexpr int frame = 32;
    const QSize most(std::max(area.width() - frame, 200), std::max(area.height() - frame, 150));
    QSize size =
        window.size().isValid() && !window.size().isEmpty() ? window.size() : window.sizeHint();
    // The minimum size is capped as well, so a large minimum cannot push the window past the
    // limit: on a 1920 by 1080 area that is 1888 by 1048.
    size = size.boundedTo(most).expandedTo(window.minimumSize().boundedTo(most));
    window.resize(size);
    QPoint at = window.pos();
    if (near)
        at = near->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    // QRect::right() is left plus width minus 1, hence the added 1.
    at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - size.width() - frame / 2));
    at.setY(std::clamp(at.y(), area.top(), area.bottom() + 1 - size.height() - frame));
    window.move(at);
}

} // namespace sorvane
