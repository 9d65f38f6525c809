/*
 * Replaces the document, the window and the results reader with plain state that a test sets
 * beforehand and reads afterwards. The document answers a save within the call, the view keeps
 * what it was last told and counts some of the calls, and the result steps keep each run they were
 * asked to read. No window is drawn and no file is read, so a change seen here comes from the code
 * that was handed the fakes.
 */
#pragma once

#include "run/RunDocument.h"
#include "run/RunResultSteps.h"
#include "run/RunView.h"
#include "support/ScriptedAlertPresenter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane::test {

// saveDocument() calls back before it returns, so its caller gets the answer inside its own call.
// A failed save counts in saves but leaves edited and path as they were.
class FakeRunDocument : public RunDocument {
public:
    bool isDocumentEdited() const override { return edited; }
    void saveDocument(std::function<void(bool)> didSave) override {
        ++saves;
        if (saveSucceeds) {
            edited = false;
            if (path.isEmpty())
                path = pathAfterSave;
        }
        didSave(saveSucceeds);
    }
    QString documentPath() const override { return path; }

    bool edited = false;
    bool saveSucceeds = true;
    int saves = 0;
    QString path;
    QString pathAfterSave; // the file a document never saved gets when its save succeeds
};

// The window's controls as plain state.
class FakeRunView : public RunView {
public:
    void setStatusText(const QString& text) override {
        status = text;
        ++statusResets;
    }
    void appendStatusText(const QString& text) override { status += text; }
    void markStatusForRedisplay() override { ++statusRedisplays; }
    void startProgressAnimation() override { animating = true; }
    void stopProgressAnimation() override {
        animating = false;
        progress = -1.0;
    }
    // A known fraction and the animation exclude each other: this ends the animation, and stopping
    // puts the fraction back to -1.0, which stands for a bar at rest.
    void showProgress(double fraction, const QString& text) override {
        animating = false;
        progress = fraction;
        progressText = text;
        ++progressUpdates;
    }
    void showRunState(RunState shown) override { state = shown; }
    void setResultsNote(const QString& note) override { resultsNote = note; }
    void markPlotForRedisplay() override { ++plotRedisplays; }
    void requestUserAttention() override { ++attentionRequests; }

    // What the start/stop button says.
    QString buttonText() const {
        // Finishing also reads Stop; Run comes back with Idle.
        return state == RunState::Idle ? QStringLiteral("Run") : QStringLiteral("Stop");
    }

    // Not empty at the start, so a test can tell a status nobody touched from one that was
    // cleared.
    QString status = QStringLiteral("earlier text");
    int statusResets = 0;
    int statusRedisplays = 0;
    bool animating = false;
    double progress = -1.0;
    QString progressText;
    int progressUpdates = 0;
    RunState state = RunState::Idle;
    QString resultsNote;
    int plotRedisplays = 0;
    int attentionRequests = 0;
};

// Records each reading it is asked for; a reading can be told to fail.
class FakeResultSteps : public RunResultSteps {
public:
    bool readRun(std::shared_ptr<const LaunchedRun> run, QString* error) override {
        // Recorded before the failure check, so a reading that fails is kept in runs too.
        runs.push_back(run);
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        return true;
    }
    uint32_t nRowsOfData() const override { return rows; }
    std::size_t outputCount() const override { return outputs; }

    // Sharing ownership keeps each run alive for the test to look at after the control is done
    // with it.
    std::vector<std::shared_ptr<const LaunchedRun>> runs;
    QString failure;
    uint32_t rows = 1440;
    std::size_t outputs = 3;
};

} // namespace sorvane::test
