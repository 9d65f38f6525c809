#include "render/PlotVectorExport.h"

#include "common/SafeFile.h"
#include "render/Plot2DPainter.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace sorvane {

namespace {

bool failed(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<VectorFormat> vectorFormatFor(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return VectorFormat::Svg;
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return VectorFormat::Pdf;
    return std::nullopt;
}

bool writeVectorPlot(const PlotInputs& inputs, QSize size, const QString& path, VectorFormat format,
                     QString* error) {
    if (inputs.dimensions != 2)
        return failed(error, QStringLiteral("Only 2-D plots can be written as SVG or PDF; export "
                                            "a 3-D plot as PNG."));
    if (!inputs.ranges || !inputs.annotation.present)
        return failed(error, QStringLiteral("There is no plot to write."));
    if (size.isEmpty())
        return failed(error, QStringLiteral("The picture size %1 × %2 is empty.")
                                 .arg(size.width())
                                 .arg(size.height()));
    const CurveData curves{inputs.data, *inputs.ranges};
    const PlotFrame2D frame =
        layoutPlotFrame2D(size, inputs.annotation, inputs.visibleRange, curves);

    // Drawn in memory first, so that every byte reaches the file through the checked writes.
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return failed(error, QStringLiteral("“%1” could not be drawn.").arg(path));
    bool painted = false;
    if (format == VectorFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(inputs.annotation.horizontal.title);
        QPainter painter;
        if (painter.begin(&svg)) {
            paintPlot2D(painter, frame, curves, inputs.colors, inputs.gridShown);
            painted = painter.end();
        }
    } else {
        QPdfWriter pdf(&file);
        pdf.setResolution(72);
        pdf.setPageSize(
            QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(inputs.annotation.horizontal.title);
        QPainter painter;
        if (painter.begin(&pdf)) {
            paintPlot2D(painter, frame, curves, inputs.colors, inputs.gridShown);
            painted = painter.end();
        }
    }
    if (!painted)
        return failed(error, QStringLiteral("“%1” could not be drawn.").arg(path));
    SafeFile out(path);
    if (!out.open() || !out.write(bytes) || !out.commit())
        return failed(error,
                      QStringLiteral("“%1” could not be written: %2").arg(path, out.reason()));
    return true;
}

} // namespace sorvane
