#pragma once

#include "run/RunView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include <functional>

namespace sorvane {

// The run's controls in the document window. Output is added at the end of the status view and
// gathered into one insertion per event-loop turn, so a very chatty engine costs little however
// long the log grows, and the view stays scrollable. Without widgets (before the window exists)
// only the button's state is kept.
class RunWindowView : public QObject, public RunView {
    Q_OBJECT
public:
    explicit RunWindowView(QObject* parent = nullptr);

    // Takes the window's widgets (not owned) and shows the idle state.
    void attach(QPlainTextEdit* statusView, QProgressBar* progressIndicator,
                QPushButton* startStopButton, QWidget* window);
    void setPlotRedisplay(std::function<void()> redisplay) {
        plotRedisplay_ = std::move(redisplay);
    }
    // Where the note on the results shown goes (the plot tab's title).
    void setResultsNoteSink(std::function<void(const QString&)> sink) {
        resultsNoteSink_ = std::move(sink);
    }

    // The status view's whole text, output still waiting for its insertion included.
    QString statusText() const;
    bool isAnimating() const { return animating_; }
    // Inserts the output gathered so far.
    void flush();

    void setStatusText(const QString& text) override;
    void appendStatusText(const QString& text) override;
    void markStatusForRedisplay() override;
    void startProgressAnimation() override;
    void stopProgressAnimation() override;
    void showProgress(double fraction, const QString& text) override;
    void showRunState(RunState state) override;
    void setResultsNote(const QString& note) override;
    RunState shownState() const { return state_; }
    // The two-state start/stop button: on while a run goes on, turned on or off by a press.
    const QString& resultsNote() const { return resultsNote_; }
    void markPlotForRedisplay() override;
    void requestUserAttention() override;

signals:
    // The start/stop button was pressed to start a run (on) or to stop it (off); the button
    // itself keeps showing the run state until the state changes. A second press within the
    // double-click interval of the one before is ignored, so that a double-click never starts
    // and at once stops a run.
    void startStopPressed(bool on);

private:
    void showButtonState();
    void buttonPressed(bool on);

    QPointer<QPlainTextEdit> statusView_;
    QPointer<QProgressBar> progressIndicator_;
    QPointer<QPushButton> startStopButton_;
    QPointer<QWidget> window_;
    std::function<void()> plotRedisplay_;
    std::function<void(const QString&)> resultsNoteSink_;
    QString resultsNote_;
    QString pending_;
    bool flushScheduled_ = false;
    bool animating_ = false;
    RunState state_ = RunState::Idle;
    QElapsedTimer lastPress_;
};

} // namespace sorvane
