#include "render/PlotFonts.h"

#include <QFontInfo>

namespace sorvane {

namespace {

QFont plotFont(int points) {
    QFont font(QStringLiteral("Lucida Grande"), points);
    font.setStyleHint(QFont::SansSerif);
    if (!QFontInfo(font).exactMatch())
        font.setFamily(font.defaultFamily());
    return font;
}

} // namespace

TextAttributes labelAttributes() {
    return {plotFont(13), QColor::fromRgbF(0.0f, 1.0f, 0.0f)};
}

QFont tickFont() {
    return plotFont(11);
}

QColor tickColor() {
    return QColor(215, 215, 215);
}

QColor axisColor() {
    return QColor(0, 0, 255);
}

QColor gridColor() {
    return QColor(64, 64, 64);
}

} // namespace sorvane
