#include "batch/BatchOutput.h"

namespace sorvane {

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void writeStandardOutput(const QByteArray& bytes) {
    writeTo(stdout, bytes);
}

void writeStandardOutput(const QString& text) {
    writeTo(stdout, text.toUtf8());
}

void writeStandardError(const QString& text) {
    writeTo(stderr, text.toUtf8());
}

int reportFailure(const QString& message, int status) {
    writeStandardError(QStringLiteral("sorvane-batch: %1\n").arg(message));
    return status;
}

bool failWith(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace sorvane
