#pragma once

#include "engine/DataFile.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace sorvane {

// What evaluators share beyond their own component: the model document's folder, against which
// the files components read are found, and those files once read, so that every worker uses one
// copy and a file is read once per run of the engine.
class EvaluatorContext {
public:
    // `modelPath` is the model document's path; empty takes files against the working folder.
    explicit EvaluatorContext(QString modelPath = {});

    // `path` as written in a model, made usable: absolute stays, relative goes against the
    // model document's folder.
    QString resolve(const QString& path) const;

    // The numbers of the data file at `path` (as written in the model), read on first use.
    // Raises EngineError naming `owner` when the file cannot be read or holds other text.
    std::shared_ptr<const DataFile> dataFile(const QString& path, const QString& owner);

    // The resolved paths of every data file read so far.
    std::vector<QString> filesRead() const;

private:
    QString modelPath_;
    mutable std::mutex mutex_;
    QHash<QString, std::shared_ptr<const DataFile>> files_;
};

} // namespace sorvane
