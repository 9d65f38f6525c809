#include "common/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorvane {
namespace {

// Large enough that the engine's many small lines cost few system calls.
constexpr qsizetype writeOutSize = qsizetype(1) << 20;

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SafeFile::SafeFile(const QString& path) : path_(path), file_(path) {}

SafeFile::~SafeFile() = default; // QSaveFile removes a temporary file it did not commit

bool SafeFile::open() {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

void SafeFile::fail(const QString& reason) {
    if (reason_.isEmpty())
        reason_ = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

bool SafeFile::write(QByteArrayView bytes) {
    if (!reason_.isEmpty())
        return false;
    if (!file_.isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    synced_ = false;
    pending_.append(bytes.data(), bytes.size());
    return pending_.size() < writeOutSize || writeOut();
}

bool writeAll(int fd, QByteArrayView bytes, QString* reason) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (reason)
                *reason = systemReason(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool SafeFile::writeOut() {
    QString reason;
    const bool written = writeAll(file_.handle(), pending_, &reason);
    // Keeps the room: given back, the buffer was asked of the system again for every stretch
    // written, a page fault for each of its pages.
    pending_.resize(0);
    if (!written)
        fail(reason);
    return written;
}

bool SafeFile::sync() {
    if (!reason_.isEmpty())
        return false;
    if (!file_.isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (!writeOut())
        return false;
    // Some file systems report a full disk only when the data are synced.
    if (::fdatasync(file_.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        fail(systemReason(errno));
        return false;
    }
    synced_ = true;
    return true;
}

bool SafeFile::commit() {
    if (!synced_ && !sync())
        return false;
    synced_ = false;
    if (!file_.commit()) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

QString SafeFile::errorString() const {
    return QStringLiteral("Could not write %1: %2").arg(path_, reason_);
}

bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error) {
    SafeFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace sorvane
