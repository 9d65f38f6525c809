/*
 * Resolves the paths written in a model and keeps the files read under the resolved path, so two
 * spellings that resolve alike share one entry.
 */
#include "engine/EvaluatorContext.h"

#include "document/ModelPaths.h"

namespace sorvane {

EvaluatorContext::EvaluatorContext(QString modelPath) : modelPath_(std::move(modelPath)) {}

QString EvaluatorContext::resolve(const QString& path) const {
    return resolveModelPath(path, modelPath_);
}

std::shared_ptr<const DataFile> EvaluatorContext::dataFile(const QString& path,
                                                           const QString& owner) {
    const QString resolved = resolve(path);
    // Held during the read too, so a second worker wanting the same file waits and then finds it.
    // A read that throws leaves no entry.
    const std::lock_guard lock(mutex_);
    if (auto found = files_.find(resolved); found != files_.end())
        return *found;
    auto file = std::make_shared<const DataFile>(DataFile::read(resolved, owner));
    files_.insert(resolved, file);
    return file;
}

std::vector<QString> EvaluatorContext::filesRead() const {
    const std::lock_guard lock(mutex_);
    const QStringList paths = files_.keys();
    return {paths.begin(), paths.end()};
}

} // namespace sorvane
