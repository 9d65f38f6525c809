/*
 * Keeps a sweep's results in partial files, with a journal of the points up to which they hold
 * whole runs, so that a stopped sweep can go on from such a point. `start` or `resume` comes
 * first, then `write` and `runFinished` for each run in order, and `commit` at the end.
 * `finished_` is the point after the last whole run and `durableRuns_` the number of runs the
 * journal vouches for; the gap between them is what a stop can cost. `files_[0]` holds the results
 * and `files_[i + 1]` the output of `outputPaths_[i]`, a pairing the journal's sizes share.
 */
#include "engine/DurableResults.h"

#include "common/SafeFile.h"
#include "engine/EngineError.h"
#include "engine/ResultsWriter.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace sorvane {
namespace {

// The name depends on the position alone, so a resume finds an output's partial file only if the
// outputs come in the same order.
QString outputPartPath(const QString& directory, std::size_t index) {
    return directory + QStringLiteral("/Tarnel-output-%1.partial").arg(index + 1);
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies the whole of `from` into `to`, which is synced but not yet put in place.
bool copyInto(const QString& from, SafeFile& to, QString* why) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(qint64(1) << 20)).isEmpty()) {
        if (!to.write(block)) {
            *why = to.reason();
            return false;
        }
    }
    // `read` gives an empty block at the end and on failure alike; without this check a failed
    // read would pass for a complete copy.
    if (in.error() != QFile::NoError) {
        *why = in.errorString();
        return false;
    }
    if (!to.sync()) {
        *why = to.reason();
        return false;
    }
    return true;
}

// Whether a line holds nothing but the numbers, braces, commas and blanks of a row.
bool numbersOnly(QByteArrayView line) {
    // Built once, on the first call. The index is cast to unsigned because a `char` may be
    // negative.
    static const std::array<bool, 256> allowed = [] {
        std::array<bool, 256> table{};
        for (const char c : std::string_view("0123456789.-+eE{}, \t\n"))
            table[uint8_t(c)] = true;
        return table;
    }();
    return std::all_of(line.begin(), line.end(), [](char c) { return allowed[uint8_t(c)]; });
}

} // namespace

// The header's bytes are kept because `start` writes them and `wholeRunOffsets` compares a partial
// file with them.
DurableResults::DurableResults(QString directory, QString resultsPath, const QStringList& labels,
                               std::vector<QString> outputPaths, uint32_t runCount,
                               uint32_t rowsPerRun, Clock::duration interval)
    : directory_(std::move(directory)), resultsPath_(std::move(resultsPath)),
      header_(ResultsWriter::headerBytes(labels)), outputPaths_(std::move(outputPaths)),
      runCount_(runCount), rowsPerRun_(rowsPerRun), columnCount_(uint32_t(labels.size())),
      interval_(interval), journal_(journalPath(directory_)) {
    files_.push_back(std::make_unique<PartialFile>(partialResultsPath(directory_)));
    for (std::size_t i = 0; i < outputPaths_.size(); ++i)
        files_.push_back(std::make_unique<PartialFile>(outputPartPath(directory_, i)));
}

DurableResults::~DurableResults() {
    // Only runs finished since the last point need saving, and after a commit the partial files
    // are gone. A run written in part does not count: `finished_` holds the sizes from before it.
    if (!started_ || committed_ || finished_.runs <= durableRuns_)
        return;
    try {
        makeDurable(finished_);
    } catch (const EngineError&) {
        // The journal keeps the point before; a resume starts there.
    }
}

QString DurableResults::journalPath(const QString& directory) {
    return directory + QStringLiteral("/Tarnel.journal");
}

QString DurableResults::partialResultsPath(const QString& directory) {
    return directory + QStringLiteral("/Tarnel.txt.partial");
}

DurableResults::Clock::duration DurableResults::intervalFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNEL_CHECKPOINT_INTERVAL_MS", &ok);
    // Unset, unreadable or negative values give 2000 ms; 0 makes every finished run durable at
    // once.
    return std::chrono::milliseconds(ok && ms >= 0 ? ms : 2000);
}

void DurableResults::check(bool done, const PartialFile& file) const {
    if (!done)
        throw EngineError(QStringLiteral("cannot write %1: %2").arg(file.path(), file.reason()));
}

ResumeJournal::Contents DurableResults::contents(const InputDigests& inputs) const {
    ResumeJournal::Contents contents;
    contents.inputs = inputs;
    contents.runCount = runCount_;
    contents.rowsPerRun = rowsPerRun_;
    contents.files = uint32_t(files_.size());
    return contents;
}

// Sizes stand in the order of `files_`, and `resume` reads them back by the same index. Must be
// taken between runs, when no file holds part of one.
ResumeJournal::Point DurableResults::here(uint32_t runs) const {
    ResumeJournal::Point point{runs, {}};
    for (const auto& file : files_)
        point.sizes.push_back(file->size());
    return point;
}

// Done before any run, so that a destination that cannot be written stops the sweep at once and
// not after hours of work. The list is cleared first because `resume` opens it and may then fall
// back on `start`, which opens it again.
void DurableResults::openDestinations() {
    destinations_.clear();
    for (const QString& path : outputPaths_) {
        auto output = std::make_unique<SafeFile>(path);
        if (!output->open())
            throw EngineError(QStringLiteral("cannot write %1: %2").arg(path, output->reason()));
        destinations_.push_back(std::move(output));
    }
}

void DurableResults::start(const InputDigests& inputs) {
    openDestinations();
    for (const auto& file : files_)
        check(file->create(), *file);
    check(files_.front()->write(header_), *files_.front());
    ResumeJournal::Contents begun = contents(inputs);
    // Taken after the header is written, so the results size at 0 runs is the header's length,
    // which is also `offsets[0]` in `wholeRunOffsets`.
    finished_ = here(0);
    begun.points.push_back(finished_);
    // Nothing is synced yet: until the first whole run there is nothing a resume would keep.
    journal_.begin(begun, false);
    durableRuns_ = 0;
    started_ = true;
    nextDurable_ = Clock::now() + interval_;
}

// Reads the partial results from the top and stops at the first line that does not fit, so the
// offsets cover an unbroken run of good lines. With a header of 20 bytes, 2 rows a run and rows of
// 10 bytes, two whole runs give {20, 40, 60}. A missing file or another header gives an empty
// list.
std::vector<uint64_t> DurableResults::wholeRunOffsets(uint64_t limit) const {
    // offsets[r]: where the lines after r whole runs end; the header comes first.
    std::vector<uint64_t> offsets;
    QFile in(partialResultsPath(directory_));
    if (!in.open(QIODevice::ReadOnly) || in.read(header_.size()) != header_)
        return offsets;
    uint64_t at = uint64_t(header_.size());
    offsets.push_back(at);
    // Read in large blocks: a partial file of a long sweep holds millions of lines.
    constexpr qint64 blockBytes = qint64(8) << 20;
    QByteArray carry; // the start of a line the block before ended in
    uint64_t row = 0;
    // Rows are numbered through the whole sweep, not afresh for each run. The tab keeps row 1 from
    // matching a line that starts with "12".
    QByteArray rowText = QByteArray::number(row) + '\t';
    while (at < limit) {
        QByteArray block = in.read(blockBytes);
        if (block.isEmpty())
            break;
        block.prepend(carry);
        carry.clear();
        qsizetype lineStart = 0;
        for (;;) {
            const qsizetype end = block.indexOf('\n', lineStart);
            if (end < 0) {
                // The rest goes in front of the next block. A last line that never gets its
                // newline is thus never counted, even if it looks complete.
                carry = block.mid(lineStart);
                break;
            }
            const QByteArrayView line(block.constData() + lineStart, end + 1 - lineStart);
            // A row of n columns has n - 1 tabs.
            if (!line.startsWith(rowText) || uint32_t(line.count('\t')) + 1 != columnCount_ ||
                !numbersOnly(line))
                return offsets; // not the line that belongs here
            at += uint64_t(line.size());
            lineStart = end + 1;
            ++row;
            rowText = QByteArray::number(row) + '\t';
            // The test for 0 guards the remainder, which is undefined for a divisor of 0.
            if (rowsPerRun_ > 0 && row % rowsPerRun_ == 0)
                offsets.push_back(at);
            if (at >= limit)
                return offsets;
        }
        if (carry.size() > blockBytes)
            break; // no line is that long
    }
    return offsets;
}

// Returns how many runs are kept, which is also the 0-based index of the next run to do. Inputs
// and shape are compared before any partial file is touched, so a refused resume leaves them as
// they were.
uint32_t DurableResults::resume(const InputDigests& inputs, QString* note) {
    QString why;
    const std::optional<ResumeJournal::Contents> journal =
        ResumeJournal::read(journalPath(directory_), &why);
    if (!journal)
        throw EngineError(
            QStringLiteral("there is nothing to resume in %1: %2").arg(directory_, why));
    openDestinations();
    if (const QString change = inputs.changeSince(journal->inputs); !change.isEmpty())
        throw EngineError(QStringLiteral("cannot resume: %1 since the run was stopped; run the "
                                         "document again")
                              .arg(change));
    if (journal->runCount != runCount_ || journal->rowsPerRun != rowsPerRun_ ||
        journal->files != files_.size())
        throw EngineError(QStringLiteral("cannot resume: the stopped run was a sweep of another "
                                         "shape; run the document again"));

    uint64_t furthest = 0;
    for (const ResumeJournal::Point& point : journal->points)
        furthest = std::max(furthest, point.sizes.front());
    const std::vector<uint64_t> offsets = wholeRunOffsets(furthest);
    // Taken before `reopenAt` cuts the file back, as the note below depends on the old size.
    const uint64_t partialSize = uint64_t(QFile(partialResultsPath(directory_)).size());
    // The furthest point the journal vouches for that the files still hold whole.
    for (auto point = journal->points.rbegin(); point != journal->points.rend(); ++point) {
        // The results must hold that many whole runs and end the last of them at exactly the
        // journal's size. With offsets for 0 to 3 runs, a point at 5 runs is passed over and the
        // one before it is tried.
        if (point->runs >= offsets.size() || offsets[point->runs] != point->sizes.front())
            continue;
        bool reopened = true;
        // One file that cannot be reopened rules the point out for all, since the files must agree
        // on the run they end with. The next point tried reopens every file at its own sizes.
        for (std::size_t f = 0; f < files_.size() && reopened; ++f)
            reopened = files_[f]->reopenAt(point->sizes[f]);
        if (!reopened)
            continue;
        // The journal begins anew with this point alone: later ones describe bytes that have just
        // been cut off.
        ResumeJournal::Contents kept = contents(inputs);
        kept.points.push_back(*point);
        journal_.begin(kept, true);
        finished_ = *point;
        durableRuns_ = point->runs;
        started_ = true;
        nextDurable_ = Clock::now() + interval_;
        if (note && partialSize > point->sizes.front())
            *note = QStringLiteral("the partial results file was cut back to the end of run %1")
                        .arg(point->runs);
        return point->runs;
    }
    // Nothing whole survived; the run starts again from the beginning.
    start(inputs);
    if (note)
        *note = QStringLiteral("the partial results held no whole run; starting at run 1");
    return 0;
}

void DurableResults::write(const RunText& text) {
    // If a write fails midway, `finished_` still names the run before, so a half-written run never
    // gets into the journal.
    check(files_.front()->write(text.results), *files_.front());
    for (std::size_t i = 0; i + 1 < files_.size() && i < text.outputs.size(); ++i)
        check(files_[i + 1]->write(text.outputs[i]), *files_[i + 1]);
}

void DurableResults::runFinished(uint32_t run) {
    // `run` counts from 0: finishing run 4 makes a point of 5 runs. It is noted even when nothing
    // is synced yet, so that the destructor can still make it durable.
    finished_ = here(run + 1);
    if (Clock::now() >= nextDurable_)
        makeDurable(finished_);
}

void DurableResults::makeDurable(const ResumeJournal::Point& point) {
    // The files must reach the disk before the journal names their sizes; the other way round, a
    // crash between the two could leave a point that vouches for lost bytes.
    for (const auto& file : files_)
        check(file->sync(), *file);
    journal_.add(point);
    durableRuns_ = point.runs;
    // Counted from the end of the sync, so a slow disk still leaves a full interval for computing.
    nextDurable_ = Clock::now() + interval_;
}

// The journal and the partial files stay until the results are in place, so a failure on the way
// throws with the runs still recorded.
void DurableResults::commit() {
    for (const auto& file : files_)
        check(file->sync(), *file);
    // Every file is on the disk before any is put in place, so a full disk replaces none.
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        QString why;
        if (!copyInto(files_[i + 1]->path(), *destinations_[i], &why))
            throw EngineError(QStringLiteral("cannot write %1: %2").arg(outputPaths_[i], why));
    }
    for (const auto& output : destinations_) {
        if (!output->commit())
            throw EngineError(
                QStringLiteral("cannot write %1: %2").arg(output->path(), output->reason()));
    }
    files_.front()->close();
    // Replaces an existing results file in one step. `rename` does not cross file systems, so the
    // results path must lie on the one that holds the directory.
    if (std::rename(QFile::encodeName(files_.front()->path()).constData(),
                    QFile::encodeName(resultsPath_).constData()) != 0)
        throw EngineError(QStringLiteral("cannot write %1: %2").arg(resultsPath_, systemError()));
    // Set before the clean-up, so that the destructor does not try to sync files that are closed
    // or gone.
    committed_ = true;
    journal_.remove();
    // Starts at 1 because the results file was moved, while the outputs were copied and leave
    // their partial files behind.
    for (std::size_t f = 1; f < files_.size(); ++f) {
        files_[f]->close();
        QFile::remove(files_[f]->path());
    }
}

} // namespace sorvane
