#pragma once

#include "engine/InputDigests.h"
#include "engine/PartialFile.h"
#include "engine/ResumeJournal.h"
#include "engine/RunWriter.h"

#include "common/SafeFile.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace sorvane {

// Writes a sweep's results file and output files so that the runs already written outlive the
// process: the lines go to partial files of known names in the run's private directory, and at
// run boundaries, at most once every few seconds, the files are synced and the journal notes how
// far they are whole. A later engine asked to resume checks the journal and the partial results
// line by line, cuts them back to the last whole run, and goes on from there; the files it
// commits are byte for byte those of a run never stopped. Only `commit` puts files in place, so
// a run that fails or is stopped replaces none of the old ones. Used from one thread.
class DurableResults : public RunWriter {
public:
    using Clock = std::chrono::steady_clock;

    // In `directory`, for the results file `resultsPath` (in it) with the header `labels`, and
    // the output files at `outputPaths`.
    DurableResults(QString directory, QString resultsPath, const QStringList& labels,
                   std::vector<QString> outputPaths, uint32_t runCount, uint32_t rowsPerRun,
                   Clock::duration interval);
    // Uncommitted: the runs finished are made durable, for a resume.
    ~DurableResults() override;

    // A new run: empty partial files and a new journal. Raises EngineError.
    void start(const InputDigests& inputs);
    // Goes on with the stopped run whose journal is in the directory, and returns the first run
    // not yet written. `note` says what was cut back, if anything. Raises EngineError when there
    // is nothing to resume or the run was made from other inputs, naming what changed.
    uint32_t resume(const InputDigests& inputs, QString* note);

    void write(const RunText& text) override;
    void runFinished(uint32_t run) override;

    // Syncs every file, puts the output files in place and then the results file, and removes
    // the journal and the partial files. Raises EngineError when a write, the sync or the
    // renaming failed.
    void commit();

    uint32_t columnCount() const { return columnCount_; }

    // How often the finished runs are made durable: TARNEL_CHECKPOINT_INTERVAL_MS, else 2 s.
    static Clock::duration intervalFromEnvironment();
    // The journal's and the partial results file's names in a private directory.
    static QString journalPath(const QString& directory);
    static QString partialResultsPath(const QString& directory);

private:
    ResumeJournal::Contents contents(const InputDigests& inputs) const;
    ResumeJournal::Point here(uint32_t runs) const;
    void makeDurable(const ResumeJournal::Point& point);
    std::vector<uint64_t> wholeRunOffsets(uint64_t limit) const;
    void check(bool done, const PartialFile& file) const;
    void openDestinations();

    QString directory_;
    QString resultsPath_;
    QByteArray header_;
    std::vector<QString> outputPaths_;
    uint32_t runCount_;
    uint32_t rowsPerRun_;
    uint32_t columnCount_;
    Clock::duration interval_;
    Clock::time_point nextDurable_;
    std::vector<std::unique_ptr<PartialFile>> files_; // the results, then the output files
    // The output files, opened at the start so that one that cannot be written fails the run
    // before a step is taken; filled from the partial files at the commit.
    std::vector<std::unique_ptr<SafeFile>> destinations_;
    ResumeJournal journal_;
    ResumeJournal::Point finished_; // at the last run boundary
    uint32_t durableRuns_ = 0;      // in the journal
    bool started_ = false;
    bool committed_ = false;
};

} // namespace sorvane
