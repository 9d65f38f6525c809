/*
 * Mounts a size-limited tmpfs over a temporary folder and fills it to order. The constructor
 * records either success or the reason for failure, and the destructor unmounts only after a
 * success. The filler file takes up the space and is left out of the listing.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace sorvane::test {
namespace {
const QString fillerName = QStringLiteral(".filler");
}

SmallDisk::SmallDisk(int kilobytes) {
    const QByteArray where = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        problem_ = QStringLiteral("no small tmpfs can be mounted here (%1); the full-disk "
                                  "cases need root or a mount namespace")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Runs before dir_ is destroyed, so the folder is unmounted before it is removed; MNT_DETACH
    // lets that work with files still open.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path(const QString& name) const {
    return dir_.filePath(name);
}

bool SmallDisk::leaveFree(qint64 bytes) {
    const QByteArray name = QFile::encodeName(path(fillerName));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char page[4096];
    std::memset(page, 'f', sizeof page);
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, page, sizeof page);
        if (n <= 0)
            break;
        size += n;
    }
    const bool full = errno == ENOSPC;
    // Cutting the tail off the filler frees the space: with 524288 bytes written and 8192 wanted,
    // it shrinks to 516096. A filler smaller than `bytes` gives false.
    const bool trimmed = size >= bytes && ::ftruncate(fd, size - bytes) == 0;
    ::close(fd);
    return full && trimmed;
}

QStringList SmallDisk::names() const {
    QStringList names =
        QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(fillerName);
    return names;
}

} // namespace sorvane::test
