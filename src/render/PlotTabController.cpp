#include "render/PlotTabController.h"

#include "render/CellChooser.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotPanel.h"
#include "render/ViewControls.h"
#include "results/DependentVariableList.h"
#include "results/SliceCsv.h"
#include "run/RunNetcdfExport.h"
#include "run/RunResults.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace sorvane {

namespace {

std::vector<IndependentVariableChoice> itemChoices(const std::vector<IndependentVariable>& vars) {
    std::vector<IndependentVariableChoice> choices;
    choices.reserve(vars.size());
    for (const IndependentVariable& v : vars)
        choices.push_back({v.name(), v.start(), v.step(), v.stridesPerCycle(),
                           static_cast<int>(v.function()), v.constant()});
    return choices;
}

std::vector<DependentVariableChoice> itemChoices(const std::vector<PlotSurfaceChoice>& vars) {
    std::vector<DependentVariableChoice> choices;
    choices.reserve(vars.size());
    for (const PlotSurfaceChoice& d : vars)
        choices.push_back({d.name, d.color, d.included, d.scale});
    return choices;
}

// What the empty view says, in the user's words.
QString emptyViewReason(const PlotSetup& setup, bool haveData) {
    if (!haveData)
        return QStringLiteral("Run the simulation to plot its results");
    if (setup.dimensions == 0)
        return QStringLiteral("Choose an axis variable");
    if (setup.grid.nSurfaces == 0)
        return QStringLiteral("Include an output to plot");
    return setup.note;
}

// The headless platforms have no on-screen GL surface; a window holding a GL widget fails there.
bool platformShowsOpenGL() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

PlotTabController::PlotTabController(RunResults& results, QWidget& plotTab, AlertPresenter& alerts,
                                     QObject* parent)
    : QObject(parent), results_(results), plotTab_(&plotTab), alerts_(alerts) {
    connect(&results_, &RunResults::resultsChanged, this, &PlotTabController::refreshVariables);
    if (platformShowsOpenGL())
        attachPanel(plotTab);
    refreshVariables();
}

void PlotTabController::attachPanel(QWidget& plotTab) {
    panel_ = new PlotPanel(&plotTab);
    panel_->setAlertPresenter(&alerts_);
    QLayout* layout = plotTab.layout();
    if (!layout)
        layout = new QVBoxLayout(&plotTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    // The document's timer drives the animation, so closing the document stops it.
    panel_->stopAnimationTimer();
    resizeRebuild_.setSingleShot(true);
    resizeRebuild_.setInterval(150);
    connect(&resizeRebuild_, &QTimer::timeout, this, &PlotTabController::viewResized);
    resizedView_ = panel_->view();
    panel_->view()->installEventFilter(this);
    panel_->setDetailedGeometry(
        [this](QSize size, std::vector<float>& vertices, std::vector<SurfaceRange>& ranges) {
            if (selection_.setup().clearPlot || !selection_.setup().thinned)
                return false;
            const auto& data = results_.simulationData();
            PlotSetup detailed;
            computePlotSetup(
                selection_.input(data ? &*data : nullptr), detailed,
                {static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())});
            if (detailed.clearPlot)
                return false;
            vertices = std::move(detailed.geometry.vertices);
            ranges = std::move(detailed.geometry.ranges);
            return true;
        });
    // The exports hold the data and copies of the choices they write, so a new run or another
    // choice made while they are written changes nothing in the file.
    panel_->setDataExporter([this](const QString& path, QString*) -> PlotPanel::ExportJob {
        return [path, data = results_.simulationData(),
                independent = selection_.independentVariables(),
                dependent = selection_.dependentVariables(),
                swap = selection_.swapAxes()](QString* error) {
            return writeSliceCsv({independent, dependent, data.get(), swap}, path, error);
        };
    });
    panel_->setNetcdfExporter([this](const QString& path, QString* error) -> PlotPanel::ExportJob {
        auto netcdf =
            RunNetcdfExport::of(results_,
                                QStringLiteral("Sorvane: Export Data… as NetCDF of %1")
                                    .arg(results_.run() ? results_.run()->documentPath : QString()),
                                error);
        if (!netcdf)
            return {};
        return [path, netcdf = std::make_shared<const RunNetcdfExport>(std::move(*netcdf))](
                   QString* error) { return netcdf->write(path, error); };
    });

    connect(panel_->cellChooser(), &CellChooser::choiceChanged, this, [this] {
        QString why;
        // A new reading replots through resultsChanged; a refused one shows the choice held.
        if (!results_.chooseCell(panel_->cellChooser()->choice(), &why)) {
            panel_->cellChooser()->setCells(results_.cells());
            // The export dialogs start beside the document until the user picks another folder.
            if (results_.run())
                panel_->setDocumentFolder(QFileInfo(results_.run()->documentPath).absolutePath());
            alerts_.present({tr("Choose Cell"), why, {}, AlertModality::Sheet});
        }
    });
    connect(panel_, &PlotPanel::functionChosen, this, &PlotTabController::functionChosen);
    connect(panel_, &PlotPanel::heldValueChanged, this,
            [this](int index, float) { heldValueChanged(index); });
    connect(panel_, &PlotPanel::includeChanged, this, [this](int index, bool include) {
        selection_.setIncluded(static_cast<size_t>(index), include);
        updateScale();
    });
    connect(panel_, &PlotPanel::swapAxesChanged, this, [this](bool swap) {
        selection_.setSwapAxes(swap);
        setupPlotView();
    });
    connect(panel_, &PlotPanel::distinctColorsChanged, this, [this](bool distinct) {
        colors_ = distinct ? OutputColors::Distinct : OutputColors::HueCircle;
        refreshVariables();
    });
    connect(panel_, &PlotPanel::scaleChanged, this, [this](int index, float scale) {
        selection_.setScale(static_cast<size_t>(index), scale);
        updateScale();
    });
}

PlotTabController::~PlotTabController() {
    if (panel_)
        panel_->view()->removeEventFilter(this);
    resizedView_ = nullptr;
    // The panel belongs to the tab, which may go before or after the controller.
    delete panel_.data();
}

void PlotTabController::refreshVariables() {
    std::vector<IndependentVariable> independent;
    if (const auto& list = results_.independentVariables())
        independent = list->variables;
    std::vector<DependentVariable> outputs = results_.dependentVariables();
    if (colors_ != OutputColors::HueCircle)
        colorByHue(outputs, colors_);
    std::vector<PlotSurfaceChoice> dependent = PlotSelection::surfaceChoices(outputs);
    keepChoicesByName(independent, dependent);
    selection_.setVariables(std::move(independent), std::move(dependent));
    if (!panel_)
        return;
    panel_->setVariables(itemChoices(selection_.independentVariables()),
                         itemChoices(selection_.dependentVariables()));
    panel_->cellChooser()->setCells(results_.cells());
    // The export dialogs start beside the document until the user picks another folder.
    if (results_.run())
        panel_->setDocumentFolder(QFileInfo(results_.run()->documentPath).absolutePath());
    // The items show each held value on one of the variable's values; plot exactly that one.
    for (int i = 0; i < panel_->independentCount(); ++i)
        selection_.holdAt(static_cast<size_t>(i), panel_->independentItem(i)->heldIndex());
    // New results are shown at once with the choices they kept; an empty view now has results
    // to choose from.
    if (results_.simulationData())
        setupPlotView();
    if (!panel_->view()->ranges() && results_.simulationData())
        panel_->view()->setEmptyMessage(QStringLiteral("Choose an axis variable"));
}

void PlotTabController::keepChoicesByName(std::vector<IndependentVariable>& independent,
                                          std::vector<PlotSurfaceChoice>& dependent) const {
    // The user's axes, held values and outputs carry over to a new run wherever a variable of
    // the same name is still there; the previous choices had at most one variable per axis, so
    // any part of them has too.
    for (IndependentVariable& variable : independent) {
        for (const IndependentVariable& before : selection_.independentVariables()) {
            if (before.name() != variable.name())
                continue;
            variable.setFunction(before.function());
            variable.setConstant(before.constant());
        }
    }
    for (PlotSurfaceChoice& choice : dependent) {
        for (const PlotSurfaceChoice& before : selection_.dependentVariables()) {
            if (before.name != choice.name)
                continue;
            choice.included = before.included;
            choice.scale = before.scale;
        }
    }
}

void PlotTabController::setupPlotView() {
    if (!panel_)
        return;
    const auto& data = results_.simulationData();
    builtFor_ = plotResolution();
    const PlotSetup& setup = selection_.setupPlotView(data ? &*data : nullptr, builtFor_);
    if (setup.clearPlot)
        panel_->clearPlot(emptyViewReason(setup, data != nullptr));
    else
        panel_->showPlot(PlotPicture::of(setup));
    if (!setup.clearPlot && setup.dimensions == 3 && !threeDimensionalHintShown_) {
        // The standard camera sees a new 3-D plot nearly edge-on: point once to the preset.
        threeDimensionalHintShown_ = true;
        showNote(threeQuarterHint());
        return;
    }
    showNote(setup.note);
}

QString PlotTabController::threeQuarterHint() {
    return tr("Press V or 3/4 View to see the surfaces from above at an angle; drag to turn "
              "them.");
}

PlotResolution PlotTabController::plotResolution() const {
    QSize size;
    qreal ratio = 1.0;
    if (panel_) {
        size = panel_->view()->size();
        ratio = panel_->view()->devicePixelRatioF();
    }
    if (!panel_ || size.isEmpty() || !panel_->view()->isVisible()) {
        // Not laid out yet: the largest it can become.
        const QScreen* screen =
            panel_ ? panel_->view()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            size = screen->size();
            ratio = screen->devicePixelRatio();
        } else {
            size = QSize(1920, 1080);
        }
    }
    return {static_cast<uint32_t>(std::lround(size.width() * ratio)),
            static_cast<uint32_t>(std::lround(size.height() * ratio))};
}

bool PlotTabController::eventFilter(QObject* watched, QEvent* event) {
    // Compared, never followed: the view may be part-way through its destruction.
    if (watched == resizedView_ && !stopped_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        resizeRebuild_.start();
    return QObject::eventFilter(watched, event);
}

void PlotTabController::viewResized() {
    const PlotSetup& setup = selection_.setup();
    if (stopped_ || setup.clearPlot)
        return;
    const PlotResolution now = plotResolution();
    if (now.width == builtFor_.width && now.height == builtFor_.height)
        return;
    // Only a thinned plot, or one the new size would thin, looks different at another size.
    if (setup.thinned || needsThinning(setup.dimensions, setup.grid, now))
        setupPlotView();
}

void PlotTabController::functionChosen(int index, int code) {
    if (index < 0 || code < 0 ||
        !selection_.setFunction(static_cast<size_t>(index), static_cast<uint32_t>(code)))
        return;
    updatePlot(index, true);
}

void PlotTabController::updatePlot(int index, bool fromFunctionChooser) {
    if (fromFunctionChooser && index >= 0 && panel_) {
        // The items follow the variables' codes, which also switches their value controls.
        const auto changes = selection_.applyFunctionChoice(static_cast<size_t>(index));
        const auto& variables = selection_.independentVariables();
        for (const ValueControlsChange& change : changes)
            panel_->setFunction(static_cast<int>(change.item),
                                static_cast<int>(variables[change.item].function()));
    }
    setupPlotView();
}

void PlotTabController::heldValueChanged(int index) {
    if (!panel_)
        return;
    if (IndependentVariableItem* item = panel_->independentItem(index))
        selection_.holdAt(static_cast<size_t>(index), item->heldIndex());
    updatePlot(index, false);
}

void PlotTabController::updateScale() {
    setupPlotView();
}

void PlotTabController::didSelectTabViewItem(QWidget* page) {
    if (panel_ && page && page == plotTab_)
        panel_->view()->setNeedsDisplay();
}

void PlotTabController::setUpViewControls() {
    if (panel_)
        panel_->setUpViewControls();
}

void PlotTabController::animationTimer() {
    if (!stopped_ && panel_)
        panel_->controls()->animationTimer();
}

void PlotTabController::stopAnimation() {
    stopped_ = true;
    resizeRebuild_.stop();
    if (panel_)
        panel_->stopAnimationTimer();
}

void PlotTabController::showNote(const QString& note) {
    if (!noteSink_ || (note.isEmpty() && !noteShown_))
        return;
    noteSink_(note);
    noteShown_ = !note.isEmpty();
}

} // namespace sorvane
