#pragma once

#include "engine/InputDigests.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace sorvane {

// The record kept beside a run's results of what it was made from and how it went ("run.json",
// see docs/results-file.md): a flat JSON object of texts and numbers, the data files' digests
// alone an array. Written as soon as the inputs are known and again when the run ends, each
// time whole or not at all, so a run killed on the way still says what it was made from.
class RunManifest {
public:
    // Started now, for the engine's `arguments`, in the private directory `directory`.
    RunManifest(QString directory, const QStringList& arguments);

    void setInputs(const InputDigests& inputs);
    void setSweep(uint32_t threads, uint32_t processes, uint32_t runs, uint64_t rows,
                  uint32_t outputs, uint32_t outputFiles);
    void setResumedAt(uint32_t run);
    // Writes the manifest of a run going on. Raises EngineError when it cannot be written.
    void writeRunning();
    // Writes the manifest of a run that ended with `exitStatus` (0 finished), `failure` saying
    // why it did not finish. Never raises: the run's own ending matters more.
    void writeEnded(int exitStatus, const QString& failure, bool stopped);

    // "run.json" and "run-document.sorvane" (the simulation document's bytes as run) in
    // `directory`.
    static QString manifestPath(const QString& directory);
    static QString documentCopyPath(const QString& directory);
    // Keeps `bytes` as the document's copy. Raises EngineError when it cannot be written.
    static void keepDocumentCopy(const QString& directory, const QByteArray& bytes);

private:
    bool write(QString* error) const;

    QString directory_;
    QJsonObject fields_;
    QElapsedTimer clock_;
};

} // namespace sorvane
