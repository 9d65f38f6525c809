#pragma once

#include "engine/RunText.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sorvane {

// Writes the results file and the output files as their lines come, each under a temporary
// name; only `commit` puts them in place, so a run that fails leaves none of its own files
// behind. Used from one thread.
class ResultsWriter {
public:
    // `labels` are the header: "row", the independent variables' names, one label per recorded
    // output. Raises EngineError for a label the file cannot hold and for a file that cannot be
    // created.
    ResultsWriter(const QString& resultsPath, const QStringList& labels);
    ~ResultsWriter();

    // Adds an output file, which `write` fills from the next of RunText's `outputs`.
    void addOutputFile(const QString& path);

    // Appends formatted lines to the files.
    void write(const RunText& text);

    // Puts every file in place, the output files first and the results file last. Raises
    // EngineError when a write or the renaming failed.
    void commit();

    uint32_t columnCount() const { return columnCount_; }

private:
    static void openFile(QSaveFile& file);
    static void commitFile(QSaveFile& file);

    QSaveFile results_;
    std::vector<std::unique_ptr<QSaveFile>> outputFiles_;
    uint32_t columnCount_ = 0;
};

} // namespace sorvane
