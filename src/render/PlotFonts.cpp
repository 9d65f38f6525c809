/*
 * Supplies the fonts and colours of a plot. The black palette is put together from the
 * single-colour functions, so a change to one of those changes it too.
 */
#include "render/PlotFonts.h"

#include <QFontInfo>

namespace sorvane {

namespace {

QFont plotFont(int points) {
    QFont font(QStringLiteral("Lucida Grande"), points);
    font.setStyleHint(QFont::SansSerif);
    // QFontInfo describes the face really found; defaultFamily() follows the style hint, so the
    // hint is set first.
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

PlotPalette plotPalette(PlotBackground background) {
    if (background == PlotBackground::White)
        return {Qt::white,         QColor(34, 34, 34),    QColor(0, 110, 0),
                QColor(0, 0, 200), QColor(218, 218, 218), QColor(150, 150, 150)};
    // darker(200) halves the brightness, so a text grey of 215 gives a frame of about 107.
    return {Qt::black,   tickColor(), labelAttributes().color,
            axisColor(), gridColor(), tickColor().darker(200)};
}

} // namespace sorvane
