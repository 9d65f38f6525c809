#include "render/PlotPanel.h"

#include "common/Alerts.h"
#include "render/DependentVariableItem.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotLegend.h"
#include "render/PngFile.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <chrono>

namespace sorvane {

PlotPanel::PlotPanel(QWidget* parent)
    : QWidget(parent), view_(new OpenGLPlotView(this)), controlsBar_(new ViewControlsBar(this)),
      controls_(new ViewControls(
          *view_, [this] { return controlsBar_->rotationSliderMaximum(); }, this)),
      legend_(new PlotLegend(this)), exportButton_(new QPushButton(tr("Export Plot…"), this)) {
    view_->setMinimumSize(200, 200);
    controlsBar_->attach(controls_);
    setUpViewControls();

    auto* plotSide = new QWidget(this);
    auto* plotLayout = new QVBoxLayout(plotSide);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(view_, 1);
    plotLayout->addWidget(legend_);
    plotLayout->addWidget(controlsBar_);
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    exportRow->addWidget(exportButton_);
    plotLayout->addLayout(exportRow);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(buildVariableArea());
    splitter->addWidget(plotSide);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(exportButton_, &QPushButton::clicked, this, &PlotPanel::chooseExportFile);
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
    scroll->setMinimumWidth(260);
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
    legend_->setEntries(picture.legendNames, picture.colors);
    view_->setNeedsDisplay();
}

void PlotPanel::clearPlot() {
    view_->setSurfaces(nullptr, 0, std::nullopt);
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

bool PlotPanel::exportPlot(const QString& path, QString* error) {
    // Opaque, as the frame appears on screen: translucent surfaces leave alpha below 1.
    const QImage image = view_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QString reason;
    if (!writePngFile(image, path, &reason)) {
        if (error)
            *error = tr("The plot could not be written to “%1”: %2.").arg(path, reason);
        return false;
    }
    return true;
}

void PlotPanel::chooseExportFile() {
    QString path = QFileDialog::getSaveFileName(this, tr("Export Plot"), tr("plot.png"),
                                                tr("PNG image (*.png)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    QString error;
    if (!exportPlot(path, &error))
        reportExportFailure(error);
}

void PlotPanel::reportExportFailure(const QString& message) {
    if (alerts_) {
        alerts_->present({tr("Export Plot"), message, {}, AlertModality::Sheet});
        return;
    }
    QMessageBox::warning(this, tr("Export Plot"), message);
}

} // namespace sorvane
