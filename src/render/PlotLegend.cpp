/*
 * Shows the plotted names as one line of rich text with coloured squares, and keeps the plain
 * names beside it for names().
 */
#include "render/PlotLegend.h"

#include <QColor>

namespace sorvane {

PlotLegend::PlotLegend(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
}

void PlotLegend::setEntries(const QStringList& names, const std::vector<PlotColor>& colors) {
    names_.clear();
    QStringList parts;
    // Stops at the shorter list, so a name without a colour is left out.
    for (qsizetype k = 0; k < names.size() && k < static_cast<qsizetype>(colors.size()); ++k) {
        const PlotColor& c = colors[static_cast<size_t>(k)];
        // Both values go into one arg() call, so a "%1" inside a name is not replaced.
        const QString swatch = QColor::fromRgbF(c.red, c.green, c.blue).name(QColor::HexRgb);
        // Names come from the model document: shown as text, never as markup.
        parts << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                     .arg(swatch, names[k].toHtmlEscaped());
        names_ << names[k];
    }
    setText(parts.join(QStringLiteral(" &nbsp; ")));
}

void PlotLegend::clear() {
    names_.clear();
    QLabel::clear();
}

} // namespace sorvane
