/*
 * Wraps a POSIX descriptor so that a regular file can be read at given offsets. open() comes
 * first: it records the descriptor and the file's size at that moment, and the const readers
 * change neither. nextLineStart() works on top of readAt() and turns an arbitrary offset into a
 * line boundary.
 */
#include "results/ReadOnlyFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::open(const QString& path, QString* error) {
    // The old file is let go first, so a failed reopen leaves the object closed.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const QByteArray name = QFile::encodeName(path);
    // Without blocking, so a FIFO named as the file is refused below instead of waiting for a
    // writer; on a regular file the flag changes nothing.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat status {};
    // Asked of the descriptor, not the path, so the file checked is the one that will be read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (error)
            *error = QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(status.st_size);
    return true;
}

long long ReadOnlyFile::readAt(uint64_t offset, char* buffer, std::size_t length) const {
    std::size_t done = 0;
    while (done < length) {
        // pread takes its own offset and leaves the descriptor's position alone, which lets
        // threads share it.
        const ssize_t n =
            ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

uint64_t ReadOnlyFile::nextLineStart(uint64_t from) const {
    char block[16 * 1024];
    uint64_t offset = from;
    while (offset < size_) {
        const long long n = readAt(offset, block, sizeof block);
        if (n <= 0)
            break;
        // From 10 with a line feed at 14, the result is 15.
        if (const void* lineFeed = std::memchr(block, '\n', static_cast<std::size_t>(n)))
            return offset + static_cast<uint64_t>(static_cast<const char*>(lineFeed) - block) + 1;
        offset += static_cast<uint64_t>(n);
    }
    return size_;
}

} // namespace sorvane
