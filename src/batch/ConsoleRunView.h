#pragma once

#include "run/RunView.h"

#include <cstdio>

namespace sorvane {

// The run's status view as a stream: every piece of text is written the moment it arrives.
// Progress bars, buttons and redisplay requests have nothing to show here.
class ConsoleRunView : public RunView {
public:
    // `stream` is standard output or standard error; not owned.
    explicit ConsoleRunView(std::FILE* stream) : stream_(stream) {}

    void setStatusText(const QString& text) override { appendStatusText(text); }
    void appendStatusText(const QString& text) override;
    void markStatusForRedisplay() override {}
    void startProgressAnimation() override {}
    void stopProgressAnimation() override {}
    // The engine's progress lines are in its output already.
    void showProgress(double, const QString&) override {}
    void showRunState(RunState) override {}
    void setResultsNote(const QString&) override {}
    void markPlotForRedisplay() override {}
    void requestUserAttention() override {}

    // Ends the text with a line break unless it already ends with one.
    void finishLine();

private:
    std::FILE* stream_;
    bool atLineStart_ = true;
};

} // namespace sorvane
