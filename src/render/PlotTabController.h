#pragma once

#include "render/PlotPanel.h"
#include "results/DependentVariableList.h"
#include "results/PlotSelection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace sorvane {

class RunResults;

// The plot tab of one document window: puts a plot panel into the tab, keeps its variable items
// in step with the latest run's results, turns the user's choices into plot set-ups and hands
// them to the view. The document owns one and forwards its plot operations to it.
class PlotTabController : public QObject {
    Q_OBJECT
public:
    // `results` and `alerts` must outlive the controller; the panel goes into `plotTab`'s layout
    // and reports a failed export through `alerts`.
    PlotTabController(RunResults& results, QWidget& plotTab, AlertPresenter& alerts,
                      QObject* parent = nullptr);
    ~PlotTabController() override;

    // None on a platform that cannot show OpenGL widgets (the headless ones): the choices are
    // then kept, but nothing is drawn.
    PlotPanel* panel() const { return panel_; }
    const PlotSelection& selection() const { return selection_; }

    // Where a note on why nothing is drawn goes (the window's status line); an empty text takes
    // back a note shown before.
    void setNoteSink(std::function<void(const QString&)> sink) { noteSink_ = std::move(sink); }

    // Rebuilds the variable items from the latest results, keeping the axis, held-value and
    // output choices whose variables are still there (by name), and shows the plot for them.
    void refreshVariables();
    // Builds the plot for the current choices and shows it, or clears it. A slice with more points
    // than the view has pixels is thinned to what the view can show.
    void setupPlotView();
    // What the plot is built for: the view's size in device pixels, or the screen's while the
    // view has no size yet.
    PlotResolution plotResolution() const;
    // A control of independent variable `index` changed. From its function chooser (whose code
    // the variable already holds) the rule that keeps the two axis slots apart runs first; every
    // change then re-plots.
    void updatePlot(int index, bool fromFunctionChooser);
    // The dependent variables' settings ask for a re-plot.
    void updateScale();
    // The tab view switched to `page`; the plot tab redraws.
    void didSelectTabViewItem(QWidget* page);

    // Window set-up: the camera to its standard position, then the light range.
    void setUpViewControls();
    // What the status line says the first time this document shows a 3-D plot.
    static QString threeQuarterHint();

    // One tick of the document's animation timer.
    void animationTimer();
    // The document is closing: no tick may reach the view again.
    void stopAnimation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachPanel(QWidget& plotTab);
    void viewResized();
    void functionChosen(int index, int code);
    void heldValueChanged(int index);
    void showNote(const QString& note);
    void keepChoicesByName(std::vector<IndependentVariable>& independent,
                           std::vector<PlotSurfaceChoice>& dependent) const;

    RunResults& results_;
    QPointer<QWidget> plotTab_;
    // Owned by the tab; gone with the window.
    QPointer<PlotPanel> panel_;
    AlertPresenter& alerts_;
    PlotSelection selection_;
    OutputColors colors_ = OutputColors::HueCircle; // the user's "Distinct colours" choice
    std::function<void(const QString&)> noteSink_;
    bool noteShown_ = false;
    bool threeDimensionalHintShown_ = false;
    bool stopped_ = false;
    PlotResolution builtFor_;
    const QObject* resizedView_ = nullptr; // the view whose resizes are watched
    // A resize of the view rebuilds a thinned plot for the new size once the resizing settles.
    QTimer resizeRebuild_;
};

} // namespace sorvane
