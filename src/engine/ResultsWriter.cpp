#include "engine/ResultsWriter.h"

#include "common/MacRoman.h"
#include "engine/EngineError.h"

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

ResultsWriter::ResultsWriter(const QString& resultsPath, const QStringList& labels)
    : results_(resultsPath), columnCount_(static_cast<uint32_t>(labels.size())) {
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

void ResultsWriter::addOutputFile(const QString& path) {
    auto file = std::make_unique<QSaveFile>(path);
    openFile(*file);
    outputFiles_.push_back(std::move(file));
}

void ResultsWriter::write(const RunText& text) {
    results_.write(text.results);
    for (std::size_t i = 0; i < outputFiles_.size() && i < text.outputs.size(); ++i)
        outputFiles_[i]->write(text.outputs[i]);
}

void ResultsWriter::commitFile(QSaveFile& file) {
    if (!file.commit())
        throw EngineError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void ResultsWriter::commit() {
    for (const auto& output : outputFiles_)
        commitFile(*output);
    commitFile(results_);
}

} // namespace sorvane
