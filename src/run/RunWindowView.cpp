#include "run/RunWindowView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

namespace sorvane {

RunWindowView::RunWindowView(QObject* parent) : QObject(parent) {}

void RunWindowView::attach(QPlainTextEdit* statusView, QProgressBar* progressIndicator,
                           QPushButton* startStopButton, QWidget* window) {
    statusView_ = statusView;
    progressIndicator_ = progressIndicator;
    startStopButton_ = startStopButton;
    window_ = window;
    if (statusView_) {
        statusView_->setReadOnly(true);
        // The log is only ever appended to; keeping undo steps for it would grow without end.
        statusView_->setUndoRedoEnabled(false);
    }
    if (startStopButton_) {
        startStopButton_->setCheckable(true);
        connect(startStopButton_, &QPushButton::clicked, this, &RunWindowView::buttonPressed);
        // The label says what the next press does.
        connect(startStopButton_, &QPushButton::toggled, startStopButton_,
                [button = startStopButton_.data()](bool on) {
                    button->setText(on ? tr("Stop") : tr("Run"));
                });
    }
    if (animating_)
        startProgressAnimation();
    else
        stopProgressAnimation();
    showButtonState();
}

QString RunWindowView::statusText() const {
    return (statusView_ ? statusView_->toPlainText() : QString()) + pending_;
}

void RunWindowView::setStatusText(const QString& text) {
    pending_.clear();
    if (statusView_)
        statusView_->setPlainText(text);
}

void RunWindowView::appendStatusText(const QString& text) {
    if (text.isEmpty())
        return;
    pending_ += text;
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QTimer::singleShot(0, this, &RunWindowView::flush);
    }
}

void RunWindowView::flush() {
    flushScheduled_ = false;
    if (pending_.isEmpty() || !statusView_) {
        pending_.clear();
        return;
    }
    QScrollBar* bar = statusView_->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(statusView_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(pending_);
    pending_.clear();
    // Keep the newest output in sight unless the user has scrolled back to read.
    if (following)
        bar->setValue(bar->maximum());
}

void RunWindowView::markStatusForRedisplay() {
    flush();
    if (statusView_)
        statusView_->viewport()->update();
}

void RunWindowView::startProgressAnimation() {
    animating_ = true;
    if (progressIndicator_) {
        progressIndicator_->setTextVisible(false);
        progressIndicator_->setRange(0, 0); // a busy indicator turns while its range is empty
        progressIndicator_->setVisible(true);
    }
}

void RunWindowView::stopProgressAnimation() {
    animating_ = false;
    if (progressIndicator_) {
        progressIndicator_->setTextVisible(false);
        progressIndicator_->setRange(0, 1);
        progressIndicator_->setValue(0);
        // Shown only while a run goes on.
        progressIndicator_->setVisible(false);
    }
}

void RunWindowView::showProgress(double fraction, const QString& text) {
    animating_ = false;
    if (!progressIndicator_)
        return;
    progressIndicator_->setRange(0, 1000);
    progressIndicator_->setValue(int(std::lround(fraction * 1000.0)));
    progressIndicator_->setFormat(text);
    progressIndicator_->setTextVisible(true);
    // Wide enough for "run 3 of 12, day 20 of 30 · 4.0 s elapsed, about 2.0 s left".
    progressIndicator_->setMinimumWidth(progressIndicator_->fontMetrics().horizontalAdvance(text) +
                                        24);
    progressIndicator_->setVisible(true);
}

void RunWindowView::showRunState(RunState state) {
    state_ = state;
    showButtonState();
}

void RunWindowView::setResultsNote(const QString& note) {
    resultsNote_ = note;
    if (resultsNoteSink_)
        resultsNoteSink_(note);
}

void RunWindowView::showButtonState() {
    if (!startStopButton_)
        return;
    const bool on = state_ != RunState::Idle;
    startStopButton_->setChecked(on);
    startStopButton_->setText(on ? tr("Stop") : tr("Run"));
}

void RunWindowView::buttonPressed(bool on) {
    // A press asks for a run or its end; the button shows the run state, not the press. Until a
    // run has started (the save question may come first, or the run may be refused) it reads as
    // the toolbar's commands do.
    showButtonState();
    if (lastPress_.isValid() && lastPress_.elapsed() < QApplication::doubleClickInterval())
        return; // the second half of a double-click
    lastPress_.start();
    emit startStopPressed(on);
}

void RunWindowView::markPlotForRedisplay() {
    if (plotRedisplay_)
        plotRedisplay_();
}

void RunWindowView::requestUserAttention() {
    if (window_)
        QApplication::alert(window_);
}

} // namespace sorvane
