#include "engine/ResultsWriter.h"

#include "common/MacRoman.h"
#include "common/NumberText.h"
#include "engine/EngineError.h"

#include <cmath>

namespace sorvane {
namespace {

QByteArray headerBytes(const QStringList& labels) {
    for (const QString& label : labels) {
        if (label.contains(QLatin1Char('\t')) || label.contains(QLatin1Char('\n')) ||
            label.contains(QLatin1Char('\r')))
            throw EngineError(QStringLiteral("the label \"%1\" holds a tab or a line break, which "
                                             "the results file cannot hold")
                                  .arg(label));
    }
    MacRomanEncodeError error;
    const std::optional<QByteArray> bytes =
        encodeMacRoman(labels.join(QLatin1Char('\t')) + QLatin1Char('\n'), &error);
    if (!bytes)
        throw EngineError(QStringLiteral("the results file's header cannot hold the character "
                                         "\"%1\" (Mac OS Roman has no such character)")
                              .arg(error.character));
    return *bytes;
}

} // namespace

ResultsWriter::ResultsWriter(const QString& resultsPath, const QStringList& leadingLabels,
                             std::vector<Column> responses, uint32_t cells)
    : results_(resultsPath), responses_(std::move(responses)), cells_(cells) {
    QStringList labels = leadingLabels;
    for (const Column& column : responses_)
        labels << column.label;
    columnCount_ = static_cast<uint32_t>(labels.size());
    const QByteArray header = headerBytes(labels);
    openFile(results_);
    results_.write(header);
}

ResultsWriter::~ResultsWriter() = default; // uncommitted files are discarded

void ResultsWriter::openFile(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly))
        throw EngineError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void ResultsWriter::addOutputFile(const QString& path, const Column& column) {
    OutputFile output{std::make_unique<QSaveFile>(path), column};
    openFile(*output.file);
    outputFiles_.push_back(std::move(output));
}

void ResultsWriter::appendValue(QByteArray& line, const Column& column, const RunState& state,
                                const QByteArray& separator, bool grouped) {
    if (grouped)
        line += '{';
    for (uint32_t c = 0; c < cells_; ++c) {
        if (c > 0)
            line += separator;
        const float value = static_cast<float>(state.value(c, column.slot));
        if (!std::isfinite(value))
            throw EngineError(QStringLiteral("the value of %1 in row %2 is too large to write "
                                             "(%3)")
                                  .arg(column.label)
                                  .arg(currentRow_)
                                  .arg(state.value(c, column.slot)));
        line += floatText(value).toLatin1();
    }
    if (grouped)
        line += '}';
}

void ResultsWriter::writeRow(uint32_t row, std::span<const float> independentValues,
                             const RunState& state) {
    currentRow_ = row;
    line_.clear();
    line_ += QByteArray::number(row);
    for (float value : independentValues) {
        line_ += '\t';
        line_ += floatText(value).toLatin1();
    }
    static const QByteArray groupSeparator(", ");
    static const QByteArray tab("\t");
    for (const Column& column : responses_) {
        line_ += '\t';
        appendValue(line_, column, state, groupSeparator, cells_ > 1);
    }
    line_ += '\n';
    results_.write(line_);
    for (OutputFile& output : outputFiles_) {
        line_.clear();
        appendValue(line_, output.column, state, tab, false);
        line_ += '\n';
        output.file->write(line_);
    }
}

void ResultsWriter::commitFile(QSaveFile& file) {
    if (!file.commit())
        throw EngineError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void ResultsWriter::commit() {
    for (OutputFile& output : outputFiles_)
        commitFile(*output.file);
    commitFile(results_);
}

} // namespace sorvane
