/*
 * Sends text as UTF-8 and raw bytes to the standard streams through writeTo. Results and messages
 * can thus be kept on separate streams.
 */
#include "batch/BatchOutput.h"

#include "common/SafeFile.h"

namespace sorvane {

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushing on each call keeps the order of output when both streams go to the same terminal.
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

void reportWritten(const QString& path, const QString& text) {
    // When the data itself goes to standard output, the message moves to standard error so that it
    // does not mix into the data.
    writeTo(isStandardOutputTarget(path) ? stderr : stdout, text.toUtf8());
}

QString outputFileHelp() {
    return QStringLiteral("A FILE of - writes to standard output; an existing FIFO or character "
                          "device (a pipe, /dev/stdout) is written into directly, without a "
                          "temporary file; a regular file is replaced whole or not at all; a "
                          "directory, a socket or a block device is refused.");
}

// Returns the status unchanged, so a caller can report and leave in one statement.
int reportFailure(const QString& message, int status) {
    writeStandardError(QStringLiteral("sorvane-batch: %1\n").arg(message));
    return status;
}

} // namespace sorvane
