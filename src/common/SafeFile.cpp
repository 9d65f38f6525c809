/*
 * Queues bytes in memory and writes them in large stretches either to a QSaveFile or straight into
 * a stream. open() picks the route, and a non-negative stream descriptor marks the second one for
 * all later steps. write() gathers, sync() empties the queue and forces the data to disk, and
 * commit() syncs if needed and then renames or closes. The first failure is kept as the reason,
 * and while there is one, write() and sync() refuse to go on.
 */
#include "common/SafeFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sorvane {
namespace {

// Large enough that the engine's many small lines cost few system calls.
constexpr qsizetype writeOutSize = qsizetype(1) << 20;

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isStandardOutput(const QString& path) {
    return path == QLatin1String("-");
}

// What the thing at the path is, for a refusal; empty for what may be written.
QString unwritableKind(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a directory");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    if (S_ISBLK(mode))
        return QStringLiteral("it is a block device");
    if (S_ISREG(mode) || S_ISFIFO(mode) || S_ISCHR(mode))
        return {};
    return QStringLiteral("it is not a file");
}

} // namespace

bool isStandardOutputTarget(const QString& path) {
    if (isStandardOutput(path))
        return true;
    struct stat target {};
    struct stat out {};
    // Device and inode together identify a file, so other names for the same pipe or terminal
    // match too. A regular file is left out even when standard output is redirected to it, since
    // SafeFile would replace that file and not write into the open one.
    return ::stat(QFile::encodeName(path).constData(), &target) == 0 &&
           ::fstat(STDOUT_FILENO, &out) == 0 && target.st_dev == out.st_dev &&
           target.st_ino == out.st_ino && !S_ISREG(target.st_mode);
}

SafeFile::SafeFile(const QString& path) : path_(path), file_(path) {}

// QSaveFile removes a temporary file it did not commit.
SafeFile::~SafeFile() {
    if (streamFd_ >= 0)
        ::close(streamFd_);
}

int SafeFile::handle() const {
    return streamFd_ >= 0 ? streamFd_ : file_.handle();
}

bool SafeFile::openStream(const QByteArray& name) {
    // Blocks until a FIFO has a reader, as a shell's redirection does.
    int fd = -1;
    // A signal can interrupt the wait for a reader, so the open is tried again. O_NOCTTY keeps a
    // terminal opened here from becoming the controlling one.
    do
        fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(systemReason(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        ::close(fd); // replaced by something else between the look and the open
        fail(QStringLiteral("it changed while it was opened"));
        return false;
    }
    streamFd_ = fd;
    return true;
}

bool SafeFile::open() {
    if (isStandardOutput(path_)) {
        // Text still in the stdio buffer must come out before the bytes that bypass it.
        std::fflush(stdout);
        // A duplicate is used so that closing it in commit() or the destructor leaves standard
        // output itself open.
        streamFd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (streamFd_ < 0) {
            fail(systemReason(errno));
            return false;
        }
        return true;
    }
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    // When stat fails, as for a name not yet taken, control falls through to QSaveFile, which
    // reports its own error if the path cannot be used.
    if (::stat(name.constData(), &info) == 0) {
        const QString kind = unwritableKind(info.st_mode);
        if (!kind.isEmpty()) {
            fail(kind);
            return false;
        }
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))
            return openStream(name);
    }
    // writeOut() writes to the raw descriptor, so QSaveFile is opened without a buffer of its own.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

void SafeFile::fail(const QString& reason) {
    // A non-empty reason doubles as the failure flag, so an empty one is replaced by a general
    // text, and later errors do not hide the first.
    if (reason_.isEmpty())
        reason_ = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

bool SafeFile::write(QByteArrayView bytes) {
    if (!reason_.isEmpty())
        return false;
    if (!isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    // New bytes undo an earlier sync, so commit() will sync again.
    synced_ = false;
    pending_.append(bytes.data(), bytes.size());
    // True may mean only that the bytes are queued. Two writes of 600000 bytes make 1200000, past
    // the 1048576 limit, so the second one writes everything out.
    return pending_.size() < writeOutSize || writeOut();
}

bool writeAll(int fd, QByteArrayView bytes, QString* reason) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, and the loop carries on from there. A result of
        // 0 is turned into EIO, since repeating it could loop for ever.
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
    const bool written = writeAll(handle(), pending_, &reason);
    // Keeps the room: given back, the buffer was asked of the system again for every stretch
    // written, a page fault for each of its pages.
    pending_.resize(0);
    // The queue is emptied even after a failure; the reason recorded here stops further writes
    // from following the gap.
    if (!written)
        fail(reason);
    return written;
}

bool SafeFile::sync() {
    if (!reason_.isEmpty())
        return false;
    if (!isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (!writeOut())
        return false;
    // A pipe, terminal or other stream has no file to sync, so handing over the bytes is enough.
    if (isStream()) {
        synced_ = true;
        return true;
    }
    // Some file systems report a full disk only when the data are synced.
    if (::fdatasync(handle()) != 0 && errno != EINVAL && errno != EROFS) {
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
    if (isStream()) {
        // The field is cleared before the close so that the destructor does not close the same
        // descriptor number again.
        const int fd = std::exchange(streamFd_, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            fail(systemReason(errno));
            return false;
        }
        return true;
    }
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
    // The chain stops at the first failing step, and the SafeFile's destructor then discards what
    // was written.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace sorvane
