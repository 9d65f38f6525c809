#include "render/PlotPanel.h"

#include "common/Alerts.h"
#include "render/DependentVariableItem.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotLegend.h"
#include "render/PngFile.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"

#include "render/PlotVectorExport.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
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

constexpr int kColumnWidth = 300;

// Asks for the pixel size of an exported image, the view's own size first.
std::optional<QSize> askImageSize(QWidget* parent, QSize viewSize) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Export Plot"));
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    for (QSpinBox* box : {width, height}) {
        box->setRange(1, PlotPanel::maxExportSide);
        box->setSuffix(QObject::tr(" px"));
    }
    width->setValue(viewSize.width());
    height->setValue(viewSize.height());
    form->addRow(QObject::tr("Width:"), width);
    form->addRow(QObject::tr("Height:"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

} // namespace

PlotPanel::PlotPanel(QWidget* parent)
    : QWidget(parent), view_(new OpenGLPlotView(this)), controlsBar_(new ViewControlsBar(this)),
      controls_(new ViewControls(
          *view_, [this] { return controlsBar_->rotationSliderMaximum(); }, this)),
      legend_(new PlotLegend(this)), exportButton_(new QPushButton(tr("Export Plot…"), this)),
      exportDataButton_(new QPushButton(tr("Export Data…"), this)),
      grid_(new QCheckBox(tr("Grid"), this)), swapAxes_(new QCheckBox(tr("Swap axes"), this)),
      distinctColors_(new QCheckBox(tr("Distinct colours"), this)), pointerLine_(new QLabel(this)) {
    view_->setMinimumSize(200, 200);
    view_->setViewControls(controls_);
    controlsBar_->attach(controls_);
    setUpViewControls();
    // The picture carries the legend; the label keeps the names for the owner and the tests.
    legend_->hide();
    grid_->setChecked(true);
    grid_->setToolTip(tr("Faint lines at the ticks of a 2-D plot"));
    swapAxes_->setToolTip(tr("Of two axis variables, draw the lower one in the list across and "
                             "the higher one in depth"));
    distinctColors_->setToolTip(tr("Colours kept apart from each other, the blue axes and the "
                                   "background, for many outputs"));
    pointerLine_->setTextFormat(Qt::PlainText);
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
    connect(grid_, &QCheckBox::toggled, view_, &OpenGLPlotView::setGridShown);
    connect(swapAxes_, &QCheckBox::toggled, this, &PlotPanel::swapAxesChanged);
    connect(distinctColors_, &QCheckBox::toggled, this, &PlotPanel::distinctColorsChanged);
    connect(view_, &OpenGLPlotView::hoverTextChanged, pointerLine_, &QLabel::setText);
    // The tick runs for the panel's life; a tick with the animation off does nothing.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(std::chrono::milliseconds(16));
    connect(&timer_, &QTimer::timeout, controls_, &ViewControls::animationTimer);
    timer_.start();
}

PlotPanel::~PlotPanel() {
    stopAnimationTimer();
}

QWidget* PlotPanel::buildVariableArea() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* independent = new QGroupBox(tr("Independent variables"), content);
    independentLayout_ = new QVBoxLayout(independent);
    auto* dependent = new QGroupBox(tr("Dependent variables"), content);
    dependentLayout_ = new QVBoxLayout(dependent);
    layout->addWidget(independent);
    layout->addWidget(dependent);
    layout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // A fixed column: long names are elided within it, so it never needs a horizontal scroll
    // bar and the view takes the rest of the width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void PlotPanel::clearItems() {
    for (auto* item : independentItems_)
        delete item;
    for (auto* item : dependentItems_)
        delete item;
    independentItems_.clear();
    dependentItems_.clear();
}

void PlotPanel::setVariables(const std::vector<IndependentVariableChoice>& independent,
                             const std::vector<DependentVariableChoice>& dependent) {
    clearItems();
    for (const IndependentVariableChoice& choice : independent) {
        const int index = static_cast<int>(independentItems_.size());
        auto* item = new IndependentVariableItem(choice);
        independentLayout_->addWidget(item);
        independentItems_.push_back(item);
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

void PlotPanel::showPlot(const PlotPicture& picture) {
    if (picture.resetCamera)
        controls_->resetCamera();
    view_->setDimensions(picture.dimensions);
    view_->setLabels(picture.labels);
    view_->setSurfaces(picture.data.data(), static_cast<uint32_t>(picture.data.size()),
                       picture.ranges);
    view_->setColors(picture.colors);
    view_->setAnnotation(picture.annotation);
    view_->setEmptyMessage({});
    legend_->setEntries(picture.legendNames, picture.colors);
    view_->setNeedsDisplay();
}

void PlotPanel::clearPlot(const QString& why) {
    view_->setSurfaces(nullptr, 0, std::nullopt);
    view_->setEmptyMessage(why);
    legend_->clear();
    view_->setNeedsDisplay();
}

void PlotPanel::resetCamera() {
    controls_->resetCamera();
}

void PlotPanel::setUpViewControls() {
    controls_->resetCamera();
    controls_->setLightSliderMax(20.0f);
    controls_->setLightSliderMin(-5.0f);
    controlsBar_->refresh();
}

void PlotPanel::stopAnimationTimer() {
    timer_.stop();
}

QSize PlotPanel::viewPixelSize() const {
    const qreal ratio = view_->devicePixelRatioF();
    return {static_cast<int>(view_->width() * ratio), static_cast<int>(view_->height() * ratio)};
}

namespace {

bool savePng(const QImage& image, const QString& path, QString* error) {
    // Opaque, as the frame appears on screen: translucent surfaces leave alpha below 1.
    QString reason;
    if (!image.isNull() && writePngFile(image.convertToFormat(QImage::Format_RGB32), path, &reason))
        return true;
    if (error)
        *error = QObject::tr("The plot could not be written to “%1”: %2.")
                     .arg(path, image.isNull() ? QObject::tr("there is no picture") : reason);
    return false;
}

} // namespace

bool PlotPanel::exportPlot(const QString& path, QString* error) {
    return savePng(view_->grabFramebuffer(), path, error);
}

bool PlotPanel::exportPlot(const QString& path, QSize size, QString* error) {
    if (size.width() < 1 || size.height() < 1 || size.width() > maxExportSide ||
        size.height() > maxExportSide) {
        if (error)
            *error = tr("Choose a size from 1 to %1 pixels a side.").arg(maxExportSide);
        return false;
    }
    if (size == viewPixelSize())
        return exportPlot(path, error);
    QString why;
    PlotInputs inputs = view_->currentInputs();
    const QSize shown = viewPixelSize();
    if (detailedGeometry_ && inputs.ranges &&
        (size.width() > shown.width() || size.height() > shown.height())) {
        std::vector<float> data;
        std::vector<SurfaceRange> ranges;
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

bool PlotPanel::exportVectorPlot(const QString& path, QString* error) {
    const auto format = vectorFormatFor(path);
    if (!format) {
        if (error)
            *error = tr("“%1” is neither an SVG nor a PDF file name.").arg(path);
        return false;
    }
    return writeVectorPlot(view_->currentInputs(), viewPixelSize(), path, *format, error);
}

void PlotPanel::chooseExportFile() {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export Plot"), tr("plot.png"),
        tr("PNG image (*.png);;SVG picture, 2-D plots (*.svg);;PDF document, 2-D plots (*.pdf)"),
        &filter);
    if (path.isEmpty())
        return;
    if (!vectorFormatFor(path) && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        if (filter.contains(QStringLiteral("*.svg")))
            path += QStringLiteral(".svg");
        else if (filter.contains(QStringLiteral("*.pdf")))
            path += QStringLiteral(".pdf");
        else
            path += QStringLiteral(".png");
    }
    QString error;
    if (vectorFormatFor(path)) {
        if (!exportVectorPlot(path, &error))
            reportExportFailure(error, tr("Export Plot"));
        return;
    }
    const auto size = askImageSize(this, viewPixelSize());
    if (!size)
        return;
    if (!exportPlot(path, *size, &error))
        reportExportFailure(error, tr("Export Plot"));
}

bool PlotPanel::exportData(const QString& path, QString* error) {
    if (!dataExporter_) {
        if (error)
            *error = tr("There are no results to export.");
        return false;
    }
    return dataExporter_(path, error);
}

void PlotPanel::chooseDataExportFile() {
    QString path = QFileDialog::getSaveFileName(this, tr("Export Data"), tr("slice.csv"),
                                                tr("Comma-separated values (*.csv)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QString error;
    if (!exportData(path, &error))
        reportExportFailure(error, tr("Export Data"));
}

void PlotPanel::reportExportFailure(const QString& message, const QString& title) {
    if (alerts_) {
        alerts_->present({title, message, {}, AlertModality::Sheet});
        return;
    }
    QMessageBox::warning(this, title, message);
}

} // namespace sorvane
