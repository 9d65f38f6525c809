#pragma once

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

    virtual void startProgressAnimation() = 0;
    virtual void stopProgressAnimation() = 0;

    // On while a run is in progress.
    virtual void setStartStopOn(bool on) = 0;
    virtual bool isStartStopOn() const = 0;

    virtual void markPlotForRedisplay() = 0;
    // An informational request: the run has ended.
    virtual void requestUserAttention() = 0;
};

} // namespace sorvane
