/*
 * Streams a run's text into one results file and a number of output files, all held as SafeFile
 * until `commit`. The constructor opens the results file and writes its header, `addOutputFile`
 * has to be called before the `write` calls whose text it should receive, and `commit` ends the
 * work. Every file operation passes through `check`, which turns a false result into an
 * EngineError with the file's path and reason.
 */
#include "engine/ResultsWriter.h"

#include "common/MacRoman.h"
#include "engine/EngineError.h"

namespace sorvane {

QByteArray ResultsWriter::headerBytes(const QStringList& labels) {
    // Tabs separate the columns and a line feed ends the header, so a label holding one would
    // shift or split the columns.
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

ResultsWriter::ResultsWriter(const QString& resultsPath, const QStringList& labels)
    : results_(resultsPath), columnCount_(static_cast<uint32_t>(labels.size())) {
    // The header is encoded before the file is opened, so a bad label raises its error before
    // anything is created.
    const QByteArray header = headerBytes(labels);
    check(results_.open(), results_);
    check(results_.write(header), results_);
}

ResultsWriter::~ResultsWriter() = default; // uncommitted files are discarded

void ResultsWriter::check(bool written, const SafeFile& file) {
    if (!written)
        throw EngineError(QStringLiteral("cannot write %1: %2").arg(file.path(), file.reason()));
}

void ResultsWriter::addOutputFile(const QString& path) {
    auto file = std::make_unique<SafeFile>(path);
    check(file->open(), *file);
    outputFiles_.push_back(std::move(file));
}

void ResultsWriter::write(const RunText& text) {
    check(results_.write(text.results), results_);
    // Files and texts are paired by position, in the order of the `addOutputFile` calls; whichever
    // list is longer has its extra entries ignored.
    for (std::size_t i = 0; i < outputFiles_.size() && i < text.outputs.size(); ++i)
        check(outputFiles_[i]->write(text.outputs[i]), *outputFiles_[i]);
}

void ResultsWriter::commit() {
    // Every file is on the disk before any is put in place, so a full disk replaces none.
    for (const auto& output : outputFiles_)
        check(output->sync(), *output);
    check(results_.sync(), results_);
    for (const auto& output : outputFiles_)
        check(output->commit(), *output);
    // Coming last, this leaves the old results file untouched when placing an output file fails.
    check(results_.commit(), results_);
}

} // namespace sorvane
