/*
 * Lets other code write a file by its path and then swaps it in with a rename. prepare() settles
 * the real destination and creates an empty temporary file beside it, the caller fills that file,
 * and commit() syncs it, sets its mode and renames it. The temporary path and the committed flag
 * tell the destructor whether there is a leftover to remove.
 */
#include "common/ReplacedByRename.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // Callers build their message from errno, which close() may overwrite.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

mode_t newFileMode() {
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplacedByRename::ReplacedByRename(const QString& destination) : destination_(destination) {}

ReplacedByRename::~ReplacedByRename() {
    if (!committed_ && !temporaryPath_.isEmpty())
        ::unlink(QFile::encodeName(temporaryPath_).constData());
}

bool ReplacedByRename::prepare(QString* error) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(destination_, reason);
        return false;
    };
    // A link to a regular file is followed, as the other exports do: the file it names is
    // replaced and the link kept.
    const QFileInfo info(destination_);
    // exists() looks through the link, so a dangling link is not resolved and the rename then
    // replaces the link itself.
    if (info.isSymLink() && info.exists())
        destination_ = info.canonicalFilePath();
    struct stat status {};
    if (::stat(QFile::encodeName(destination_).constData(), &status) == 0 &&
        !S_ISREG(status.st_mode))
        return fail(QStringLiteral("it is %1, and this export is written only to a regular file.")
                        .arg(kindOf(status.st_mode)));

    const QFileInfo target(destination_);
    // The temporary file shares the destination's folder because rename() cannot cross file
    // systems. For /data/a.csv the pattern is /data/.a.csv.XXXXXX, and mkostemp writes the chosen
    // name over the X's in this buffer.
    QByteArray pattern = QFile::encodeName(
        QDir(target.absolutePath())
            .filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason());
    ::close(fd);
    temporaryPath_ = QFile::decodeName(pattern);
    return true;
}

bool ReplacedByRename::commit(QString* error) {
    // The reason is taken from errno, so this must be called straight after the call that failed.
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(destination_, systemReason());
        return false;
    };
    const QByteArray temporary = QFile::encodeName(temporaryPath_);
    const QByteArray destination = QFile::encodeName(destination_);
    if (!syncPath(temporary, O_RDONLY))
        return fail();
    struct stat old {};
    const mode_t mode =
        ::stat(destination.constData(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    // mkostemp created the file with mode 0600, and the mode is set before the rename so that the
    // new file never appears under its final name with the wrong one.
    if (::chmod(temporary.constData(), mode) != 0)
        return fail();
    if (::rename(temporary.constData(), destination.constData()) != 0)
        return fail();
    // The temporary name is gone now, so the destructor must not unlink it.
    committed_ = true;
    // The new name is in the folder once the folder is synced; a failure here leaves the
    // complete file in place, so it is not reported.
    syncPath(QFile::encodeName(QFileInfo(destination_).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace sorvane
