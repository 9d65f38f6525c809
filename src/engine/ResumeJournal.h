#pragma once

#include "engine/InputDigests.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// The record of a run in progress that lets a later engine go on where it stopped: what the run
// was made from, the shape of its sweep, and after each stretch of runs made durable how many
// runs were whole and how long each of its files then was. Only appended to, each addition
// synced, so a process killed at any moment leaves the points before its last one intact; a
// line cut short is ignored when read.
class ResumeJournal {
public:
    struct Point {
        uint32_t runs = 0;           // runs written whole
        std::vector<uint64_t> sizes; // the results file's bytes, then each output file's
    };
    struct Contents {
        InputDigests inputs;
        uint32_t runCount = 0;
        uint32_t rowsPerRun = 0;
        uint32_t files = 0; // the results file and the output files
        std::vector<Point> points;
    };

    explicit ResumeJournal(QString path) : path_(std::move(path)) {}
    ~ResumeJournal();
    ResumeJournal(const ResumeJournal&) = delete;
    ResumeJournal& operator=(const ResumeJournal&) = delete;

    // Writes a new journal (whole or not at all) holding `contents`, and keeps it open for
    // `add`; synced to the disk only when `durable` (a journal of no whole run yet needs not
    // outlive a power cut: its first `add` syncs it). Raises EngineError when it cannot be
    // written.
    void begin(const Contents& contents, bool durable);
    // Appends a point and syncs it. Raises EngineError when it cannot be written.
    void add(const Point& point);
    // Removes the journal: the run it recorded is over.
    void remove();

    // The journal at `path`; nothing, with a reason, when there is none or it is not a journal.
    static std::optional<Contents> read(const QString& path, QString* error);

    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

// Replaces the file at `path` with `bytes` through a new file and a rename, so a reader sees the
// old file or the new one whole, without syncing to the disk: for records whose loss in a power
// cut costs nothing. False, with the reason, when it could not be written.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);

} // namespace sorvane
