#pragma once

#include "run/RunState.h"

#include <QString>

namespace sorvane {

// The controls of the document window that a run drives: the status view, the progress
// indicator, the start/stop button, the plot and the application's attention request. The window
// supplies the widgets; tests record what was asked.
class RunView {
public:
    virtual ~RunView() = default;

    virtual void setStatusText(const QString& text) = 0;
    // Adds `text` at the end, with nothing in between.
    virtual void appendStatusText(const QString& text) = 0;
    virtual void markStatusForRedisplay() = 0;

    // The turning indicator, for as long as the engine tells no progress.
    virtual void startProgressAnimation() = 0;
    virtual void stopProgressAnimation() = 0;
    // A determinate bar at `fraction` (0 to 1) with a line such as "day 20 of 30 · 4 s elapsed,
    // about 2 s left".
    virtual void showProgress(double fraction, const QString& text) = 0;

    // The start/stop button shows Run when idle and Stop otherwise.
    virtual void showRunState(RunState state) = 0;

    // What the results on show are, when they are not the latest run's ("Previous run"); empty
    // when they are.
    virtual void setResultsNote(const QString& note) = 0;

    virtual void markPlotForRedisplay() = 0;
    // An informational request: the run has ended.
    virtual void requestUserAttention() = 0;
};

} // namespace sorvane
