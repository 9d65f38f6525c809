#include "batch/BatchSession.h"

namespace sorvane {

BatchSession::BatchSession(BatchDocument document)
    : document_(std::move(document)), results_(std::make_unique<BatchResults>(document_, alerts_)) {
}

std::unique_ptr<BatchSession> BatchSession::open(const QString& path, QString* error) {
    auto document = openBatchDocument(path, error);
    if (!document)
        return nullptr;
    return std::unique_ptr<BatchSession>(new BatchSession(std::move(*document)));
}

bool BatchSession::readResults(bool runFirst, std::FILE* output, QString* error,
                               const EngineLaunch& launch, bool resume) {
    QString why;
    const bool read = runFirst ? results_->runDocument(output, &why, launch, resume)
                               : results_->readExistingResults(&why);
    if (!read && error)
        *error = QStringLiteral("%1: %2").arg(document_.path, why);
    return read;
}

} // namespace sorvane
