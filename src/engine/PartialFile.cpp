/*
 * Appends bytes to a file through a memory buffer and a raw descriptor. A successful `create` or
 * `reopenAt` has to come first; `write` then gathers bytes, `writeOut` hands them to the
 * descriptor, and `sync` forces them to the disk. The first failure is kept in `reason_`, and from
 * then on `write` and `sync` refuse to work.
 */
#include "engine/PartialFile.h"

#include "common/SafeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {
namespace {

constexpr qsizetype bufferBytes = qsizetype(1) << 20;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PartialFile::~PartialFile() {
    close();
}

bool PartialFile::fail(const QString& reason) {
    if (reason_.isEmpty())
        reason_ = reason;
    return false;
}

bool PartialFile::create() {
    close();
    fd_ = ::open(QFile::encodeName(path_).constData(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return fail(systemError());
    size_ = 0;
    return true;
}

bool PartialFile::reopenAt(uint64_t size) {
    close();
    fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        return fail(systemError());
    struct stat info {};
    // The length is checked before the cut because ftruncate would also lengthen a shorter file,
    // filling it with zeros.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) < size)
        return fail(QStringLiteral("it is shorter than its journal says"));
    // The descriptor starts at offset 0, so without the seek new bytes would overwrite the kept
    // ones. With `size` 4096, a 5000-byte file loses its last 904 bytes and writing goes on at
    // 4096.
    if (::ftruncate(fd_, off_t(size)) != 0 || ::lseek(fd_, off_t(size), SEEK_SET) < 0)
        return fail(systemError());
    size_ = size;
    return true;
}

bool PartialFile::writeOut() {
    if (pending_.isEmpty())
        return true;
    QString why;
    if (fd_ < 0 || !writeAll(fd_, pending_, &why))
        return fail(fd_ < 0 ? QStringLiteral("the file is not open") : why);
    pending_.resize(0); // keeps the room for the next stretch
    return true;
}

bool PartialFile::write(QByteArrayView bytes) {
    if (!reason_.isEmpty())
        return false;
    pending_.append(bytes);
    size_ += uint64_t(bytes.size());
    // Below 1048576 queued bytes, true means only that they are held in memory.
    return pending_.size() < bufferBytes || writeOut();
}

bool PartialFile::sync() {
    if (!reason_.isEmpty() || !writeOut())
        return false;
    if (::fdatasync(fd_) != 0)
        return fail(systemError());
    return true;
}

void PartialFile::close() {
    if (fd_ >= 0) {
        writeOut();
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace sorvane
