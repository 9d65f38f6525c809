#pragma once

#include "common/SafeFile.h"
#include "engine/RunText.h"
#include "engine/RunWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sorvane {

// Writes the results file and the output files as their lines come, each under a temporary
// name; only `commit` puts them in place, so a run that fails (a full disk included) leaves none
// of its own files behind and replaces none of the old ones. Used from one thread.
class ResultsWriter : public RunWriter {
public:
    // `labels` are the header: "row", the independent variables' names, one label per recorded
    // output. Raises EngineError for a label the file cannot hold and for a file that cannot be
    // created.
    ResultsWriter(const QString& resultsPath, const QStringList& labels);
    ~ResultsWriter() override;

    // Adds an output file, which `write` fills from the next of RunText's `outputs`.
    void addOutputFile(const QString& path);

    // Appends formatted lines to the files. Raises EngineError when a write failed, so a run
    // stops at the first sign of a full disk.
    void write(const RunText& text) override;

    // Syncs every file to the disk, then puts them in place, the output files first and the
    // results file last. Raises EngineError when a write, the sync or the renaming failed.
    void commit();

    uint32_t columnCount() const { return columnCount_; }

    // The header line of `labels`, in the file's encoding. Raises EngineError for a label the
    // file cannot hold.
    static QByteArray headerBytes(const QStringList& labels);

private:
    static void check(bool written, const SafeFile& file);

    SafeFile results_;
    std::vector<std::unique_ptr<SafeFile>> outputFiles_;
    uint32_t columnCount_ = 0;
};

} // namespace sorvane
