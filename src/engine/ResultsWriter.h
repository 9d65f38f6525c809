#pragma once

#include "engine/RunState.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace sorvane {

// Writes the results file and the output files as the rows come, each under a temporary name;
// only `commit` puts them in place, so a run that fails leaves none of its own files behind.
class ResultsWriter {
public:
    struct Column {
        QString label; // a header label, or the port path for an output file
        uint32_t slot = 0;
    };

    // `leadingLabels` are "row" and the independent variables' names; `responses` one column per
    // recorded output. Raises EngineError for a label the file cannot hold and for a file that
    // cannot be created.
    ResultsWriter(const QString& resultsPath, const QStringList& leadingLabels,
                  std::vector<Column> responses, uint32_t cells);
    ~ResultsWriter();

    // Adds an output file: one line per row with the column's value in every cell.
    void addOutputFile(const QString& path, const Column& column);

    // One data line: the row number, the independent values, the responses of `state`.
    void writeRow(uint32_t row, std::span<const float> independentValues, const RunState& state);

    // Puts every file in place, the output files first and the results file last. Raises
    // EngineError when a write or the renaming failed.
    void commit();

    uint32_t columnCount() const { return columnCount_; }

private:
    struct OutputFile {
        std::unique_ptr<QSaveFile> file;
        Column column;
    };
    void appendValue(QByteArray& line, const Column& column, const RunState& state,
                     const QByteArray& separator, bool grouped);
    static void openFile(QSaveFile& file);
    static void commitFile(QSaveFile& file);

    QSaveFile results_;
    std::vector<Column> responses_;
    std::vector<OutputFile> outputFiles_;
    uint32_t cells_ = 1;
    uint32_t columnCount_ = 0;
    uint32_t currentRow_ = 0;
    QByteArray line_;
};

} // namespace sorvane
