/*
 * Writes a plot to an SVG or PDF file, choosing the format by the path's ending. The inputs are
 * checked first, then a 2-D plot is laid out as a frame, while a 3-D one is rendered to an image
 * with projected decorations. One paint step serves both formats, so they differ only in the
 * device set up around it. The target path is not opened until the drawing has succeeded, so an
 * earlier failure leaves an existing file as it was.
 */
#include "render/PlotVectorExport.h"

#include "common/FailWith.h"
#include "common/SafeFile.h"
#include "render/Plot2DPainter.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace sorvane {

namespace {

// A 3-D frame: the surfaces as a picture, then its axes, ticks, numbers, titles and legend over
// them as lines and text.
void paintSurfaceFrame(QPainter& painter, const SurfaceFrame& frame, const PlotInputs& inputs,
                       const PlotPalette& palette) {
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(frame.image.size())), palette.background);
    painter.drawImage(QPointF(0, 0), frame.image);
    painter.setRenderHint(QPainter::Antialiasing);
    const ProjectedDecorations& d = frame.decorations;
    // Flat caps end each line exactly at its endpoints; Qt's default square cap would lengthen a
    // 1.5-wide line by 0.75 at both ends.
    painter.setPen(QPen(palette.axis, 1.5, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& line : d.axes)
        painter.drawLine(line);
    painter.setPen(QPen(palette.axis, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& line : d.ticks)
        painter.drawLine(line);
    // Labels, fonts and colours are parallel lists: entry k of each belongs together, so the other
    // two need at least as many entries as labels.
    for (size_t k = 0; k < d.labels.size(); ++k) {
        painter.setFont(d.labelFonts[k]);
        painter.setPen(d.labelColors[k]);
        painter.drawText(d.labels[k].rect, Qt::AlignCenter, d.labels[k].text);
    }
    if (!d.legendRect.isEmpty())
        paintLegend(painter, inputs.annotation.legend, d.legendRect, palette);
}

} // namespace

// Only the ending counts, in any case: "Plot.PDF" gives Pdf, while "plot.svg.png" gives nullopt.
std::optional<VectorFormat> vectorFormatFor(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return VectorFormat::Svg;
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return VectorFormat::Pdf;
    return std::nullopt;
}

bool writeVectorPlot(const PlotInputs& inputs, QSize size, const QString& path, VectorFormat format,
                     QString* error) {
    if (inputs.dimensions != 2 && inputs.dimensions != 3)
        return failWith(error, QStringLiteral("There is no plot to write."));
    // The ranges are dereferenced below, so this check has to come first.
    if (!inputs.ranges || !inputs.annotation.present)
        return failWith(error, QStringLiteral("There is no plot to write."));
    // A size is empty when either side is zero or negative, so 800 × 0 is refused too.
    if (size.isEmpty())
        return failWith(error, QStringLiteral("The picture size %1 × %2 is empty.")
                                   .arg(size.width())
                                   .arg(size.height()));
    const CurveData curves{inputs.data, *inputs.ranges};
    const PlotPalette palette = plotPalette(inputs.background);
    PlotFrame2D frame;
    SurfaceFrame surfaces;
    if (inputs.dimensions == 2) {
        frame = layoutPlotFrame2D(size, inputs.annotation, inputs.visibleRange, curves);
    } else {
        QString why;
        surfaces = renderSurfaceFrame(inputs, size, &why);
        if (surfaces.image.isNull())
            return failWith(error, QStringLiteral("The surfaces could not be drawn: %1").arg(why));
        // Opaque, as on screen: translucent surfaces leave alpha below 1.
        surfaces.image = surfaces.image.convertToFormat(QImage::Format_RGB32);
    }
    const auto paint = [&](QPainter& painter) {
        if (inputs.dimensions == 2)
            paintPlot2D(painter, frame, curves, inputs.colors, inputs.gridShown, palette);
        else
            paintSurfaceFrame(painter, surfaces, inputs, palette);
    };

    // Drawn in memory first, so that every byte reaches the file through the checked writes.
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, QStringLiteral("“%1” could not be drawn.").arg(path));
    bool painted = false;
    if (format == VectorFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // The view box equals the size, so one painter unit is one SVG pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(inputs.annotation.horizontal.title);
        QPainter painter;
        if (painter.begin(&svg)) {
            paint(painter);
            painted = painter.end();
        }
    } else {
        QPdfWriter pdf(&file);
        // At 72 dots per inch one painter unit is one point, so an 800 × 600 plot fills a page of
        // 800 × 600 points without scaling.
        pdf.setResolution(72);
        pdf.setPageSize(
            QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        // A margin would shift the painter's origin and push the plot's far edges off the page.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(inputs.annotation.horizontal.title);
        QPainter painter;
        if (painter.begin(&pdf)) {
            paint(painter);
            // Ending the painter finishes the document in the buffer, so it must happen before the
            // bytes are written out.
            painted = painter.end();
        }
    }
    if (!painted)
        return failWith(error, QStringLiteral("“%1” could not be drawn.").arg(path));
    SafeFile out(path);
    // The chain stops at the first failure, so a failed open or write is never committed.
    if (!out.open() || !out.write(bytes) || !out.commit())
        return failWith(error,
                        QStringLiteral("“%1” could not be written: %2").arg(path, out.reason()));
    return true;
}

} // namespace sorvane
