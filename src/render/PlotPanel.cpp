/*
 * Joins the plot view with the variable choices, the camera controls and the exports. User choices
 * leave as signals carrying the variable's index; the owner answers with showPlot() or
 * clearPlot(), which fill the view and then bring the export button and camera controls up to
 * date. Picture exports are drawn from the view's current inputs and finish before the call
 * returns. Data exports have two stages: an exporter prepares a job, which then runs at once or
 * through dataWrite_, whose end arrives in dataExportEnded().
 */
#include "render/PlotPanel.h"

#include "common/Alerts.h"
#include "render/CellChooser.h"
#include "render/DependentVariableItem.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotLegend.h"
#include "render/PngFile.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"

#include "render/PlotVectorExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace sorvane {

namespace {

// Wide enough for port paths of four levels and their scale fields at the window's default size.
constexpr int kColumnWidth = 360;

// What the user chose in the export dialog. The size matters for images only; a vector export
// takes the view's size instead.
struct ExportOptions {
    QSize size;
    PlotBackground background = PlotBackground::Black;
};

// Asks for the background of an exported picture and, for an image, its pixel size (the view's
// own size first).
std::optional<ExportOptions> askExportOptions(QWidget* parent, QSize viewSize, bool image) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Export Plot"));
    dialog.setObjectName(QStringLiteral("exportOptions"));
    auto* form = new QFormLayout(&dialog);
    auto* background = new QComboBox(&dialog);
    background->setObjectName(QStringLiteral("background"));
    background->addItem(QObject::tr("Black, as the view shows it"));
    background->addItem(QObject::tr("White, for print"));
    // Images start with the view's black background, vector pictures with white for print.
    background->setCurrentIndex(image ? 0 : 1);
    form->addRow(QObject::tr("Background:"), background);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    // The range has to be set before the values: a spin box clamps to its range, which ends at 99
    // by default, so a width of 800 would be cut down.
    for (QSpinBox* box : {width, height}) {
        box->setRange(1, PlotPanel::maxExportSide);
        box->setSuffix(QObject::tr(" px"));
    }
    width->setValue(viewSize.width());
    height->setValue(viewSize.height());
    if (image) {
        form->addRow(QObject::tr("Width:"), width);
        form->addRow(QObject::tr("Height:"), height);
    } else {
        // The boxes are children of the dialog but not in its layout here, so unless hidden they
        // would show up in its corner.
        width->hide();
        height->hide();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ExportOptions{QSize(width->value(), height->value()), background->currentIndex() == 1
                                                                     ? PlotBackground::White
                                                                     : PlotBackground::Black};
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

// controls_ takes a reference to the view, so view_ must be initialised before it. The slider
// maximum is passed as a function and is thus read from the bar at the time it is needed.
PlotPanel::PlotPanel(QWidget* parent)
    : QWidget(parent), view_(new OpenGLPlotView(this)), controlsBar_(new ViewControlsBar(this)),
      controls_(new ViewControls(
          *view_, [this] { return controlsBar_->rotationSliderMaximum(); }, this)),
      legend_(new PlotLegend(this)), exportButton_(new QPushButton(tr("Export Plot…"), this)),
      exportDataButton_(new QPushButton(tr("Export Data…"), this)),
      grid_(new QCheckBox(tr("Grid"), this)), swapAxes_(new QCheckBox(tr("Swap axes"), this)),
      distinctColors_(new QCheckBox(tr("Distinct colours"), this)), pointerLine_(new QLabel(this)),
      dataWrite_(new BackgroundWrite(this)) {
    view_->setMinimumSize(200, 200);
    view_->setViewControls(controls_);
    controlsBar_->attach(controls_);
    // Comes after the controls are attached, because it ends by refreshing the bar.
    setUpViewControls();
    // The picture carries the legend; the label keeps the names for the owner and the tests.
    legend_->hide();
    // Ticked before toggled is connected further down, so this changes the box alone; the view
    // hears of the grid through that connection once the user switches it.
    grid_->setChecked(true);
    grid_->setToolTip(tr("Faint lines at the ticks of a 2-D plot"));
    swapAxes_->setToolTip(tr("Of two axis variables, draw the lower one in the list across and "
                             "the higher one in depth"));
    distinctColors_->setToolTip(tr("Colours kept apart from each other, the blue axes and the "
                                   "background, for many outputs"));
    pointerLine_->setTextFormat(Qt::PlainText);
    // Ignoring the text's width keeps the row from moving and the window from widening as the
    // pointer text changes.
    pointerLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    view_->setEmptyMessage(tr("Run the simulation to plot its results"));

    auto* plotSide = new QWidget(this);
    auto* plotLayout = new QVBoxLayout(plotSide);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(view_, 1);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(grid_);
    actionRow->addWidget(swapAxes_);
    actionRow->addWidget(distinctColors_);
    actionRow->addWidget(pointerLine_, 1);
    actionRow->addWidget(exportDataButton_);
    actionRow->addWidget(exportButton_);
    plotLayout->addLayout(actionRow);

    // The choices and the camera share a fixed column; the view takes all the rest.
    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(buildVariableArea(), 1);
    columnLayout->addWidget(controlsBar_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);
    layout->addWidget(plotSide, 1);

    connect(exportButton_, &QPushButton::clicked, this, &PlotPanel::chooseExportFile);
    connect(exportDataButton_, &QPushButton::clicked, this, &PlotPanel::chooseDataExportFile);
    // One data export at a time: the button waits for the one being written.
    connect(dataWrite_, &BackgroundWrite::started, this, [this](const QString& path) {
        exportDataButton_->setEnabled(false);
        emit exportStarted(path);
    });
    connect(dataWrite_, &BackgroundWrite::finished, this, &PlotPanel::dataExportEnded);
    connect(grid_, &QCheckBox::toggled, view_, &OpenGLPlotView::setGridShown);
    // Passed on as the panel's own signals: the panel does not recompute anything, it waits for
    // the owner to send a new picture.
    connect(swapAxes_, &QCheckBox::toggled, this, &PlotPanel::swapAxesChanged);
    connect(distinctColors_, &QCheckBox::toggled, this, &PlotPanel::distinctColorsChanged);
    connect(view_, &OpenGLPlotView::hoverTextChanged, pointerLine_, &QLabel::setText);
    // The tick runs for the panel's life; a tick with the animation off does nothing.
    timer_.setTimerType(Qt::PreciseTimer);
    // About 62 ticks a second (1000 / 16), close to a common screen's refresh rate.
    timer_.setInterval(std::chrono::milliseconds(16));
    connect(&timer_, &QTimer::timeout, controls_, &ViewControls::animationTimer);
    timer_.start();
    // Needs the view, the bar and the export button in place. Nothing is plotted yet, so the
    // export button starts disabled.
    updateForDimensions();
}

// Stops the ticks before the members and child widgets they act on are torn down.
PlotPanel::~PlotPanel() {
    stopAnimationTimer();
}

// Builds the scrolling column and sets cellChooser_ and the two group layouts, so it must run
// before setVariables(), which adds its items to those layouts.
QWidget* PlotPanel::buildVariableArea() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    cellChooser_ = new CellChooser(content);
    layout->addWidget(cellChooser_);
    auto* independent = new QGroupBox(tr("Independent variables"), content);
    independentLayout_ = new QVBoxLayout(independent);
    auto* dependent = new QGroupBox(tr("Dependent variables"), content);
    dependentLayout_ = new QVBoxLayout(dependent);
    layout->addWidget(independent);
    layout->addWidget(dependent);
    // Takes up the spare height, so the groups stay at the top when there are few variables.
    layout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of content, which was created without a parent.
    scroll->setWidget(content);
    // A fixed column: long names are elided within it, so it never needs a horizontal scroll
    // bar and the view takes the rest of the width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Deleting a widget also takes it out of its parent and layout, so only the pointers remain to be
// cleared. The deletion is immediate, so this must not be reached from a signal that one of the
// items is still emitting.
void PlotPanel::clearItems() {
    for (auto* item : independentItems_)
        delete item;
    for (auto* item : dependentItems_)
        delete item;
    independentItems_.clear();
    dependentItems_.clear();
}

// Replaces the whole list. Pointers obtained earlier from independentItem() or dependentItem() are
// dangling afterwards.
void PlotPanel::setVariables(const std::vector<IndependentVariableChoice>& independent,
                             const std::vector<DependentVariableChoice>& dependent) {
    clearItems();
    for (const IndependentVariableChoice& choice : independent) {
        // Read before the item is appended, so the first gets 0. The lambdas below hold this
        // number by value, and it stays right because items are never removed singly or reordered.
        const int index = static_cast<int>(independentItems_.size());
        auto* item = new IndependentVariableItem(choice);
        independentLayout_->addWidget(item);
        independentItems_.push_back(item);
        // Connected after the item has been built from its choice, so the starting values are not
        // reported as user changes.
        connect(item, &IndependentVariableItem::functionChosen, this,
                [this, index](int code) { emit functionChosen(index, code); });
        connect(item, &IndependentVariableItem::heldValueChanged, this,
                [this, index](float value) { emit heldValueChanged(index, value); });
    }
    for (const DependentVariableChoice& choice : dependent) {
        const int index = static_cast<int>(dependentItems_.size());
        auto* item = new DependentVariableItem(choice);
        dependentLayout_->addWidget(item);
        dependentItems_.push_back(item);
        connect(item, &DependentVariableItem::includeChanged, this,
                [this, index](bool include) { emit includeChanged(index, include); });
        connect(item, &DependentVariableItem::scaleChanged, this,
                [this, index](float scale) { emit scaleChanged(index, scale); });
    }
}

// Gives null for an index out of range; the getters and setFunction() below rely on that instead
// of checking the index themselves.
IndependentVariableItem* PlotPanel::independentItem(int index) const {
    if (index < 0 || index >= independentCount())
        return nullptr;
    return independentItems_[static_cast<size_t>(index)];
}

DependentVariableItem* PlotPanel::dependentItem(int index) const {
    if (index < 0 || index >= dependentCount())
        return nullptr;
    return dependentItems_[static_cast<size_t>(index)];
}

// An unknown index reads as Held. The other getters likewise fall back to the defaults of the
// choice structs: 0 for the held value, not included, and a scale of 1.
int PlotPanel::functionCode(int index) const {
    const auto* item = independentItem(index);
    return item ? item->function() : Held;
}

void PlotPanel::setFunction(int index, int code) {
    if (auto* item = independentItem(index))
        item->setFunction(code);
}

float PlotPanel::heldValue(int index) const {
    const auto* item = independentItem(index);
    return item ? item->heldValue() : 0.0f;
}

bool PlotPanel::included(int index) const {
    const auto* item = dependentItem(index);
    return item && item->included();
}

float PlotPanel::scale(int index) const {
    const auto* item = dependentItem(index);
    return item ? item->scale() : 1.0f;
}

// The picture's vertex storage must stay alive for the length of this call. updateForDimensions()
// reads the dimensions and ranges back from the view, so it comes after they are set.
void PlotPanel::showPlot(const PlotPicture& picture) {
    if (picture.resetCamera)
        controls_->resetCamera();
    view_->setDimensions(picture.dimensions);
    view_->setLabels(picture.labels);
    // The count is in floats, not vertices: 100 vertices are passed as 300.
    view_->setSurfaces(picture.data.data(), static_cast<uint32_t>(picture.data.size()),
                       picture.ranges);
    view_->setColors(picture.colors);
    view_->setAnnotation(picture.annotation);
    // Removes the text that clearPlot() or the constructor left for an empty view.
    view_->setEmptyMessage({});
    legend_->setEntries(picture.legendNames, picture.colors);
    updateForDimensions();
    view_->setNeedsDisplay();
}

void PlotPanel::clearPlot(const QString& why) {
    // Passing no ranges marks the view as empty: exportFilters() then offers nothing, and the
    // update below disables the export button.
    view_->setSurfaces(nullptr, 0, std::nullopt);
    view_->setEmptyMessage(why);
    legend_->clear();
    updateForDimensions();
    view_->setNeedsDisplay();
}

void PlotPanel::updateForDimensions() {
    // The filter list doubles as the test for a plot on show, so the button is enabled exactly
    // when chooseExportFile() would have a format to offer.
    const bool plotted = !exportFilters().isEmpty();
    exportButton_->setEnabled(plotted);
    exportButton_->setToolTip(plotted ? tr("Writes the plot as PNG, SVG or PDF")
                                      : tr("Nothing is plotted yet"));
    // A 2-D plot has no camera to turn; with nothing on show they keep the camera for the next.
    controlsBar_->setThreeDimensional(!plotted || view_->dimensions() != 2);
}

void PlotPanel::resetCamera() {
    controls_->resetCamera();
}

void PlotPanel::setUpViewControls() {
    controls_->resetCamera();
    controls_->setLightSliderMax(20.0f);
    controls_->setLightSliderMin(-5.0f);
    // Comes last so that the bar picks up the reset camera and the new light limits.
    controlsBar_->refresh();
}

void PlotPanel::stopAnimationTimer() {
    timer_.stop();
}

// Widget sizes are in logical pixels; the ratio turns them into device pixels, rounded down. A
// view 801 wide at a ratio of 1.5 gives 1201.
QSize PlotPanel::viewPixelSize() const {
    const qreal ratio = view_->devicePixelRatioF();
    return {static_cast<int>(view_->width() * ratio), static_cast<int>(view_->height() * ratio)};
}

namespace {

bool savePng(const QImage& image, const QString& path, QString* error) {
    // Opaque, as the frame appears on screen: translucent surfaces leave alpha below 1.
    QString reason;
    // A null image skips the writer and gets a reason of its own in the message below. The caller
    // may pass no error string, so it is tested before use.
    if (!image.isNull() && writePngFile(image.convertToFormat(QImage::Format_RGB32), path, &reason))
        return true;
    if (error)
        *error = QObject::tr("The plot could not be written to “%1”: %2.")
                     .arg(path, image.isNull() ? QObject::tr("there is no picture") : reason);
    return false;
}

} // namespace

// Writes the view's own frame, so the picture has the view's present size and background.
bool PlotPanel::exportPlot(const QString& path, QString* error) {
    return savePng(view_->grabFramebuffer(), path, error);
}

bool PlotPanel::exportPlot(const QString& path, QSize size, QString* error,
                           PlotBackground background) {
    // Checked before anything is drawn, so a size out of range costs no memory. Sides of 1 and of
    // maxExportSide are both allowed.
    if (size.width() < 1 || size.height() < 1 || size.width() > maxExportSide ||
        size.height() > maxExportSide) {
        if (error)
            *error = tr("Choose a size from 1 to %1 pixels a side.").arg(maxExportSide);
        return false;
    }
    // This is just what the screen shows, so the view's frame is taken and no separate drawing is
    // needed.
    if (size == viewPixelSize() && background == PlotBackground::Black)
        return exportPlot(path, error);
    QString why;
    // A local copy: the background and the finer geometry set below do not change what the view
    // shows.
    PlotInputs inputs = view_->currentInputs();
    inputs.background = background;
    const QSize shown = viewPixelSize();
    // Finer geometry is worth computing if the picture is larger than the view in at least one
    // direction. With a view of 800 × 600, a size of 800 × 1200 asks for it and 400 × 300 does
    // not.
    if (detailedGeometry_ && inputs.ranges &&
        (size.width() > shown.width() || size.height() > shown.height())) {
        std::vector<float> data;
        std::vector<SurfaceRange> ranges;
        // Data and ranges are replaced together, because the ranges count positions within the
        // data. If the function declines, the view's own geometry is drawn at the larger size.
        if (detailedGeometry_(size, data, ranges)) {
            inputs.data = std::move(data);
            inputs.ranges = std::move(ranges);
        }
    }
    const QImage image = renderPlotImage(inputs, size, &why);
    if (image.isNull()) {
        if (error)
            *error = tr("The plot could not be drawn at %1 × %2 pixels: %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(why);
        return false;
    }
    return savePng(image, path, error);
}

bool PlotPanel::exportVectorPlot(const QString& path, QString* error, PlotBackground background) {
    // The file name alone decides between SVG and PDF; any other name is refused before drawing.
    const auto format = vectorFormatFor(path);
    if (!format) {
        if (error)
            *error = tr("“%1” is neither an SVG nor a PDF file name.").arg(path);
        return false;
    }
    PlotInputs inputs = view_->currentInputs();
    inputs.background = background;
    // The view's pixel size sets the picture's proportions, so the layout matches the one on
    // screen.
    return writeVectorPlot(inputs, viewPixelSize(), path, *format, error);
}

// An empty list means that there is nothing to export: no ranges, or a plot of neither 2 nor 3
// dimensions.
QStringList PlotPanel::exportFilters() const {
    const uint32_t dimensions = view_->dimensions();
    if (!view_->ranges() || (dimensions != 2 && dimensions != 3))
        return {};
    return {tr("PNG image (*.png)"), tr("SVG picture (*.svg)"), tr("PDF document (*.pdf)")};
}

QString PlotPanel::dialogFolder() const {
    // The folder of the last export comes before the document's. Either may be unset or may have
    // been deleted since, so it is offered only if it still exists.
    for (const QString& folder : {lastFolder_, documentFolder_}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// Runs in the order file name, then options, then writing, because the kind of file decides which
// options are asked for. Leaving either dialog ends it without a message.
void PlotPanel::chooseExportFile() {
    const QStringList filters = exportFilters();
    if (filters.isEmpty()) {
        reportExportFailure(tr("There is no plot to export; choose an axis variable and an "
                               "output first."),
                            tr("Export Plot"));
        return;
    }
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, tr("Export Plot"),
                                                QDir(dialogFolder()).filePath(tr("plot.png")),
                                                filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return;
    // Remembered at once, so the next dialog opens here even if the options are cancelled or the
    // writing fails.
    lastFolder_ = folderOf(path);
    // A known extension in the name wins over the chosen filter; otherwise the filter's extension
    // is added. "plot" under the SVG filter becomes "plot.svg", and "plot.v2" under the PNG filter
    // becomes "plot.v2.png".
    if (!vectorFormatFor(path) && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        // The test looks for the pattern within the translated filter text, so translations have
        // to keep the pattern as it is.
        if (filter.contains(QStringLiteral("*.svg")))
            path += QStringLiteral(".svg");
        else if (filter.contains(QStringLiteral("*.pdf")))
            path += QStringLiteral(".pdf");
        else
            path += QStringLiteral(".png");
    }
    QString error;
    // Asked again because the path may have gained its extension just above.
    const bool vector = vectorFormatFor(path).has_value();
    const auto options = askExportOptions(this, viewPixelSize(), !vector);
    if (!options)
        return;
    if (vector) {
        if (!exportVectorPlot(path, &error, options->background))
            reportExportFailure(error, tr("Export Plot"));
        else
            emit exported(path);
        return;
    }
    if (!exportPlot(path, options->size, &error, options->background))
        reportExportFailure(error, tr("Export Plot"));
    else
        emit exported(path);
}

namespace {

// First stage of a data export: the exporter returns a job that does the writing, or an empty one
// if it cannot. An exporter that is not set and one that gives no reason lead to the same general
// message.
PlotPanel::ExportJob prepareExport(const PlotPanel::DataExporter& exporter, const QString& path,
                                   QString* error) {
    PlotPanel::ExportJob job;
    QString why;
    if (exporter)
        job = exporter(path, &why);
    if (!job && error)
        *error = why.isEmpty() ? QObject::tr("There are no results to export.") : why;
    return job;
}

} // namespace

// Writes before returning, on the calling thread, so the result tells whether the file was
// written. exportNetcdf() does the same with its own exporter.
bool PlotPanel::exportData(const QString& path, QString* error) {
    const ExportJob job = prepareExport(dataExporter_, path, error);
    return job && job(error);
}

bool PlotPanel::exportNetcdf(const QString& path, QString* error) {
    const ExportJob job = prepareExport(netcdfExporter_, path, error);
    return job && job(error);
}

// True means that the write has begun, not that it succeeded; the outcome arrives later in
// dataExportEnded().
bool PlotPanel::startDataExport(DataFormat format, const QString& path, QString* error) {
    // Tested first, so no job is prepared that could not be started.
    if (dataWrite_->busy())
        return dataWrite_->start(path, {}, error); // refused, saying which file is on its way
    ExportJob job =
        prepareExport(format == DataFormat::Netcdf ? netcdfExporter_ : dataExporter_, path, error);
    return job && dataWrite_->start(path, std::move(job), error);
}

void PlotPanel::chooseDataExportFile() {
    const QString csvFilter = tr("Comma-separated values (*.csv)");
    const QString netcdfFilter = tr("NetCDF, all results (*.nc)");
    // Preset so that the dialog opens on CSV.
    QString filter = csvFilter;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export Data"), QDir(dialogFolder()).filePath(tr("slice.csv")),
        csvFilter + QStringLiteral(";;") + netcdfFilter, &filter);
    if (path.isEmpty())
        return;
    lastFolder_ = folderOf(path);
    // A typed .nc or .csv wins over the filter, which decides the rest: "run" under the NetCDF
    // filter becomes "run.nc", while "run.csv" under the same filter is written as CSV.
    const bool netcdf =
        path.endsWith(QStringLiteral(".nc"), Qt::CaseInsensitive) ||
        (filter == netcdfFilter && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive));
    if (netcdf && !path.endsWith(QStringLiteral(".nc"), Qt::CaseInsensitive))
        path += QStringLiteral(".nc");
    // Any other ending is kept and extended, so "run.txt" becomes "run.txt.csv".
    if (!netcdf && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QString error;
    // Reports a refusal to start; an error during the writing itself is reported by
    // dataExportEnded().
    if (!startDataExport(netcdf ? DataFormat::Netcdf : DataFormat::Csv, path, &error))
        reportExportFailure(error, tr("Export Data"));
}

void PlotPanel::dataExportEnded(const QString& path, bool written, const QString& error) {
    // Enabled again on success and failure alike, and before the signals go out, so a listener
    // already finds the button ready.
    exportDataButton_->setEnabled(true);
    if (written) {
        emit exported(path);
        return;
    }
    // The signal informs the owner; the message to the user comes separately and does not depend
    // on anyone listening.
    emit exportFailed(path, error);
    reportExportFailure(error, tr("Export Data"));
}

void PlotPanel::reportExportFailure(const QString& message, const QString& title) {
    // alerts_ is optional. Without it a standard message box appears, which holds up the caller
    // until the user closes it.
    if (alerts_) {
        alerts_->present({title, message, {}, AlertModality::Sheet});
        return;
    }
    QMessageBox::warning(this, title, message);
}

} // namespace sorvane
