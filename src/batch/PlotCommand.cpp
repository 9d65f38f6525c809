/*
 * Turns one command line into a picture of a run's results, a table of the same slice, or both.
 * Arguments are checked first, then the document is opened, its results are read and a cell is
 * applied, and only then does selectPlot turn the named variables into a PlotSelection. That
 * selection feeds both kinds of output: its set-up becomes the PlotInputs for the PNG, SVG and
 * PDF, and its slice input becomes the CSV. Each step returns at its first failure, so a later
 * step can rely on what the earlier ones established.
 */
#include "batch/PlotCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CellOption.h"
#include "batch/CommandLine.h"
#include "batch/PlotRequest.h"
#include "common/NumberText.h"
#include "render/PlotVectorExport.h"
#include "render/PngFile.h"
#include "render/ViewMath.h"
#include "results/SliceCsv.h"

#include <QImage>

#include <cmath>

namespace sorvane {

// Starts from defaultPlotInputs, so whatever is not assigned here keeps its default. The
// background is one such field: plotCommand sets it before each drawing, because it can differ
// between formats.
PlotInputs plotInputsFor(const PlotSetup& setup, float rotation) {
    PlotInputs inputs = defaultPlotInputs();
    inputs.dimensions = setup.dimensions;
    inputs.data = setup.geometry.vertices;
    inputs.ranges = setup.geometry.ranges;
    inputs.colors = setup.colors;
    inputs.labels = setup.labels;
    inputs.annotation = setup.annotation;
    inputs.yRotation = rotation;
    inputs.lightHeight = CameraResetValues().lightHeight;
    return inputs;
}

// An empty result means no problem was found. A variable that is set but empty counts as missing,
// and one non-empty variable of the three is enough to pass, so QT_QPA_PLATFORM=offscreen gets
// through without a display. Passing does not prove that OpenGL works; plotCommand still has to
// handle a null image.
QString plotPlatformProblem() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral("plot: no display to draw with; run it under xvfb-run -a "
                              "(for example: xvfb-run -a sorvane-batch plot …)");
    return {};
}

namespace {

// RGB32 has no alpha channel, so the conversion drops transparency before the file is written. The
// writer's reason is put into a message that names the path, and `error` may be null.
bool saveImage(const QImage& image, const QString& path, QString* error) {
    // Opaque, as the window's export writes its frame.
    QString reason;
    if (writePngFile(image.convertToFormat(QImage::Format_RGB32), path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("%1: the image could not be written (%2)").arg(path, reason);
    return false;
}

} // namespace

// Wrong options end with BatchUsageError, while failures of the document, the results, the
// variable choices or the writing use reportFailure's default code. Scripts can tell the two
// apart, so a new check should pick its code accordingly.
int plotCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption axis(QStringLiteral("axis"),
                                  QStringLiteral("An independent variable to plot along an axis: "
                                                 "once for curves, twice for surfaces (the "
                                                 "one earlier in the run's order of the "
                                                 "variables runs horizontally, the other in "
                                                 "depth; see --swap-axes)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption hold(QStringLiteral("hold"),
                                  QStringLiteral("Holds an independent variable that is not an "
                                                 "axis at VALUE (default: the middle of its "
                                                 "range)."),
                                  QStringLiteral("NAME=VALUE"));
    const QCommandLineOption include(QStringLiteral("include"),
                                     QStringLiteral("Plots a dependent variable, its values "
                                                    "multiplied by SCALE (default 1). Without "
                                                    "--include every dependent variable is "
                                                    "plotted."),
                                     QStringLiteral("NAME[:SCALE]"));
    // The defaults of --size and --rotation are given to the parser as text, so an omitted option
    // runs through the same parsing and checks as a typed one.
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("The image size in pixels (default 800x600)."),
                                  QStringLiteral("WxH"), QStringLiteral("800x600"));
    const QCommandLineOption rotation(QStringLiteral("rotation"),
                                      QStringLiteral("Turns the plot about its vertical axis by "
                                                     "DEG degrees (default 0)."),
                                      QStringLiteral("DEG"), QStringLiteral("0"));
    const QCommandLineOption png(QStringLiteral("png"),
                                 QStringLiteral("Writes the plot to FILE as PNG."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption svg(QStringLiteral("svg"),
                                 QStringLiteral("Writes the plot to FILE as SVG: curves as paths "
                                                "(a 3-D plot's surfaces as an embedded "
                                                "picture), numbers, titles and legend as "
                                                "text."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Writes the plot to FILE as PDF, as vectors and "
                                                "text (a 3-D plot's surfaces as a picture)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Writes the plotted slice to FILE as CSV: the "
                                                "axis variables, then each plotted output, with "
                                                "the held values in a comment line."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption swapAxes(
        QStringLiteral("swap-axes"),
        QStringLiteral("With two --axis variables: draw the later one in the run's order of "
                       "the variables (steppers first, the day last) across and the earlier in "
                       "depth, instead of the other way round."));
    const QCommandLineOption cell = cellOption();
    // Declared without a default value, so an empty text later means that no colour was asked for
    // and the choice falls to the format.
    const QCommandLineOption background(
        QStringLiteral("background"),
        QStringLiteral("What the picture is drawn on: black, as the window shows it, or white, "
                       "with text and axes in colours that read on it (default: black for PNG, "
                       "white for SVG and PDF)."),
        QStringLiteral("white|black"));
    // --axis, --hold and --include may be repeated and are read with values(), which keeps them in
    // the order given. The other options are read with value(), so the last one given counts.
    parser.addOptions(
        {axis, hold, include, size, rotation, png, svg, pdf, csv, swapAxes, cell, background});
    const CommandHelp help{
        QStringLiteral("plot"),
        QStringLiteral("DOC --axis NAME [--axis NAME] [--swap-axes] [--hold NAME=VALUE ...] "
                       "[--include NAME[:SCALE] ...] [--size WxH] [--rotation DEG] [--png FILE] "
                       "[--svg FILE] [--pdf FILE] [--csv FILE] [--cell R,C] "
                       "[--background white|black]"),
        QStringLiteral(
            "Draws the plot the window would show for these choices from the results "
            "of the document's last run, offscreen with the plot view's own drawing, "
            " and writes it as PNG, as SVG or PDF (numbers, titles and legend as text; a 3-D "
            "plot's "
            "surfaces as a picture inside), and its slice as CSV; "
            "at least one of them is needed. Variables are named as the run summary names them "
            "(the day is \"day\", a stepper its port path); a unique last path "
            "component is enough. Needs a display: without one, run it under "
            "xvfb-run -a. ") +
            outputFileHelp(),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document whose results are plotted.")},
    };
    // A value here is the exit code of a command line that is already dealt with, so nothing may
    // be read from the parser before this check.
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    const QString pngPath = parser.value(png);
    const QString svgPath = parser.value(svg);
    const QString pdfPath = parser.value(pdf);
    const QString csvPath = parser.value(csv);
    // Tested before the document is opened, so a call that asks for no output costs no reading of
    // results.
    if (pngPath.isEmpty() && svgPath.isEmpty() && pdfPath.isEmpty() && csvPath.isEmpty())
        return reportFailure(QStringLiteral("plot: give at least one of --png, --svg, --pdf or "
                                            "--csv FILE (see sorvane-batch plot --help)"),
                             BatchUsageError);
    const auto imageSize = parseImageSize(parser.value(size), &error);
    if (!imageSize)
        return reportFailure(QStringLiteral("plot: %1").arg(error), BatchUsageError);
    // Compared in lower case, so "White" is accepted; the message quotes the text as it was typed.
    const QString backgroundText = parser.value(background).toLower();
    if (!backgroundText.isEmpty() && backgroundText != QLatin1String("white") &&
        backgroundText != QLatin1String("black"))
        return reportFailure(QStringLiteral("plot: --background \"%1\" is neither white nor black")
                                 .arg(parser.value(background)),
                             BatchUsageError);
    // Black as on screen for a PNG, white for a picture going into a paper.
    const auto backgroundFor = [&](bool vector) {
        // One colour given explicitly holds for all formats. With none given, a call with both
        // --png and --svg draws the PNG on black and the SVG on white.
        if (backgroundText.isEmpty())
            return vector ? PlotBackground::White : PlotBackground::Black;
        return backgroundText == QLatin1String("white") ? PlotBackground::White
                                                        : PlotBackground::Black;
    };
    const auto degrees = parseWholeFloat(parser.value(rotation));
    // The second parse, as a double, only chooses the wording. For example, 1e39 is finite as a
    // double but beyond the range of a float, so it is called too large, while "abc" or "inf" is
    // called not a number.
    if (!degrees || !std::isfinite(*degrees)) {
        bool isNumber = false;
        const double asked = parser.value(rotation).trimmed().toDouble(&isNumber);
        return reportFailure(
            (isNumber && std::isfinite(asked)
                 ? QStringLiteral("plot: --rotation \"%1\" is too large a number of degrees")
                 : QStringLiteral("plot: --rotation \"%1\" is not a number"))
                .arg(parser.value(rotation)),
            BatchUsageError);
    }

    const auto session = BatchSession::open(parser.positionalArguments().constFirst(), &error);
    if (!session)
        return reportFailure(error);
    // All four paths are checked before the results are read and before the first file is written,
    // so a PDF path that names an input cannot leave a new PNG behind.
    for (const QString& path : {pngPath, svgPath, pdfPath, csvPath}) {
        if (!path.isEmpty() && !checkNotAnInput(session->document(), path, &error))
            return reportFailure(error);
    }
    if (!session->readResults(false, stdout, &error))
        return reportFailure(error);
    // Must follow readResults, since the cell text is applied to the run results just read, and
    // must precede selectPlot, which takes its variables from the same results.
    if (!applyCellOption(parser.value(cell), session->results().runResults(), &error))
        return reportFailure(QStringLiteral("plot: %1").arg(error), BatchUsageError);
    const BatchResults& results = session->results();

    const PlotRequest request{parser.values(axis), parser.values(hold), parser.values(include),
                              parser.isSet(swapAxes)};
    PlotSelection selection;
    if (!selectPlot(request, results.independentVariables(), results.dependentVariables(),
                    selection, &error))
        return reportFailure(QStringLiteral("plot: %1").arg(error));

    // The set-up the window computes for the same choices.
    // Thinned to what the image can show, so a slice of any size draws in the image's memory.
    const PlotSetup& setup = selection.setupPlotView(
        &results.simulationData(), PlotResolution{static_cast<uint32_t>(imageSize->width()),
                                                  static_cast<uint32_t>(imageSize->height())});
    // Stops a call that asks for CSV alone as well, since the set-up is computed whichever outputs
    // were requested. The note, when there is one, is added in brackets.
    if (setup.clearPlot)
        return reportFailure(
            QStringLiteral("plot: nothing to draw%1")
                .arg(setup.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(setup.note)));

    // One set of inputs serves all three picture formats; between them only the background
    // changes.
    PlotInputs inputs = plotInputsFor(setup, *degrees);
    const QString what = setup.labels.join(QStringLiteral(" × "));
    if (!pngPath.isEmpty()) {
        inputs.background = backgroundFor(false);
        const QImage image = renderPlotImage(inputs, *imageSize, &error);
        if (image.isNull())
            return reportFailure(QStringLiteral("plot: %1 (the plot needs a display with OpenGL; "
                                                "without one, run it under xvfb-run -a)")
                                     .arg(error));
        // Outputs are written in the order PNG, SVG, PDF, CSV, and the first failure ends the
        // command. Files written before it stay, and each has already been reported.
        if (!saveImage(image, pngPath, &error))
            return reportFailure(error);
        reportWritten(pngPath, QStringLiteral("Wrote the plot of %1 to %2\n").arg(what, pngPath));
    }
    for (const auto& [path, format] :
         {std::pair{svgPath, VectorFormat::Svg}, std::pair{pdfPath, VectorFormat::Pdf}}) {
        if (path.isEmpty())
            continue;
        // Set again here because the PNG branch may have left its own background in the shared
        // inputs.
        inputs.background = backgroundFor(true);
        if (!writeVectorPlot(inputs, *imageSize, path, format, &error))
            return reportFailure(QStringLiteral("plot: %1").arg(error));
        reportWritten(path, QStringLiteral("Wrote the plot of %1 to %2\n").arg(what, path));
    }
    if (!csvPath.isEmpty()) {
        // The slice is asked from the selection again instead of being taken from `setup`, which
        // was computed for the image's pixel size. No image size enters here, so --size does not
        // thin the table.
        const PlotSetupInput slice = selection.input(&results.simulationData());
        if (!writeSliceCsv(slice, csvPath, &error))
            return reportFailure(QStringLiteral("plot: %1").arg(error));
        reportWritten(csvPath, QStringLiteral("Wrote the slice of %1 to %2\n").arg(what, csvPath));
    }
    return BatchSucceeded;
}

} // namespace sorvane
