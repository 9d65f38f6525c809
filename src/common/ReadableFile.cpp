/*
 * Answers whether a path can be read and reads a whole regular file into memory under a size
 * limit. The first function looks at the path without opening it, so its answer may be out of date
 * by the time of a read. The reader does not lean on it: it opens first and then tests the
 * descriptor it holds.
 */
#include "common/ReadableFile.h"

#include "common/FailWith.h"
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

std::optional<QString> readableFileProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a file");
    if (!info.isReadable())
        return QStringLiteral("not readable");
    return std::nullopt;
}

namespace {

QString sizeText(qint64 bytes) {
    // Only exact multiples of 1 MiB are given in MiB: 67108864 becomes "64 MiB", 1500000 becomes
    // "1500000 bytes".
    if (bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    // Opened without waiting, so that a FIFO with no writer cannot hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWith<std::optional<QByteArray>>(error, qt_error_string(errno));
    QFile file;
    // The QFile owns the descriptor only once this succeeds; until then it must be closed by hand,
    // and afterwards each return leaves that to the destructor.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith<std::optional<QByteArray>>(error, file.errorString());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return failWith<std::optional<QByteArray>>(error, QStringLiteral("not a file"));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (info.st_size > maxBytes)
        return failWith<std::optional<QByteArray>>(
            error, QStringLiteral("the file is larger than %1").arg(sizeText(maxBytes)));
    // A file under /proc says it is empty and still holds bytes: read to the end in any case.
    QByteArray bytes = file.read(maxBytes + 1);
    // One byte more than the limit was asked for, so with a limit of 10, getting 11 means too
    // large and 10 is accepted.
    if (bytes.size() > maxBytes)
        return failWith<std::optional<QByteArray>>(
            error, QStringLiteral("the file is larger than %1").arg(sizeText(maxBytes)));
    if (bytes.isEmpty())
        return failWith<std::optional<QByteArray>>(
            error, file.error() != QFileDevice::NoError ? file.errorString()
                                                        : QStringLiteral("the file is empty"));
    return bytes;
}

} // namespace sorvane
