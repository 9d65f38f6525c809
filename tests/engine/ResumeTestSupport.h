#pragma once

#include "EngineTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvane::test {

// The built engine.
QString tarnelProgram();

// Writes "model.xml" and "run.sorvane" into the scratch folder; returns the document's path.
QString writeDocuments(const EngineScratch& scratch, const QString& model, const QString& sim);

// A new, empty directory in the scratch folder, to be a run's TMPDIR.
QString freshTemporaryDirectory(const EngineScratch& scratch, const QString& name);

// The results file and the output file "mix.txt" of an uninterrupted run in a TMPDIR of its own.
struct Files {
    QByteArray results;
    QByteArray output;
};
Files runWhole(const EngineScratch& scratch, const QString& document,
               const QStringList& environment);

struct Interrupted {
    bool interrupted = false; // the signal came before the program ended of itself
    QString out;
    QString err;
};

// Starts `program` with `arguments` and settings added to its environment, and once it has
// announced "Run `atRun` of", has `interrupt` (by default `signal` to the program) strike, then
// waits for the end.
Interrupted interruptAtRun(const QString& program, const QStringList& arguments,
                           const QStringList& environment, int atRun, int signal,
                           const std::function<void(qint64 pid)>& interrupt = {});

// The results file the engine writes with TMPDIR set to `tmp`.
QString resultsFileUnder(const QString& tmp);

} // namespace sorvane::test
