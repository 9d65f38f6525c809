/*
 * Creates and vets the per-user directory, and builds the paths that lie in it. Creation and
 * checking both end in one routine that examines what is on disk, so a directory that was already
 * there meets the same rules as a new one. The path builders only join text and touch no files.
 */
#include "common/PrivateDirectory.h"

#include "common/FailWith.h"
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {
namespace {

bool checkExisting(const QString& directory, const QByteArray& native, QString* error) {
    struct stat info {};
    // lstat examines the entry itself; stat would follow a symbolic link and the link test below
    // could not succeed.
    if (::lstat(native.constData(), &info) != 0) {
        return failWith(error, QStringLiteral("Cannot examine the private directory %1: %2")
                                   .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISLNK(info.st_mode))
        return failWith(
            error,
            QStringLiteral("The private directory %1 is a symbolic link; refusing to use it.")
                .arg(directory));
    if (!S_ISDIR(info.st_mode))
        return failWith(
            error, QStringLiteral("The private directory %1 is not a directory.").arg(directory));
    if (info.st_uid != ::geteuid())
        return failWith(
            error,
            QStringLiteral("The private directory %1 belongs to another user.").arg(directory));
    // 077 covers every group and other permission bit: 0750 leaves 050 and is refused, 0700 leaves
    // 0 and passes.
    if ((info.st_mode & 077) != 0)
        return failWith(
            error,
            QStringLiteral(
                "The private directory %1 is open to other users (mode %2); refusing to use it.")
                .arg(directory)
                .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0')));
    return true;
}

} // namespace

std::optional<QString> PrivateDirectory::ensure(const QString& directory, QString* error) {
    const QByteArray native = QFile::encodeName(directory);
    // The mode is given at creation, so the directory is never open to others in between; the
    // umask can only take bits away. An existing entry is no failure here, but the check that
    // follows must still accept it. Parent directories are not created.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return failWith<std::optional<QString>>(
            error, QStringLiteral("Cannot create the private directory %1: %2")
                       .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return check(directory, error);
}

std::optional<QString> PrivateDirectory::check(const QString& directory, QString* error) {
    if (!checkExisting(directory, QFile::encodeName(directory), error))
        return std::nullopt;
    return directory;
}

bool PrivateDirectory::checkIfPresent(const QString& directory, QString* error) {
    const QByteArray native = QFile::encodeName(directory);
    struct stat info {};
    // Only a missing entry passes here. Other failures, such as a denied search permission, go on
    // to checkExisting(), whose own lstat supplies the reason.
    if (::lstat(native.constData(), &info) != 0 && errno == ENOENT)
        return true;
    return checkExisting(directory, native, error);
}

QString PrivateDirectory::nominalPathUnder(const QString& temporaryDirectory) {
    return temporaryDirectory + QStringLiteral("/sorvane-") + QString::number(::geteuid());
}

QString PrivateDirectory::resultsPathUnder(const QString& temporaryDirectory) {
    return nominalPathUnder(temporaryDirectory) + QLatin1Char('/') + resultsFileName();
}

QString PrivateDirectory::nominalPath() {
    return nominalPathUnder(QDir::tempPath());
}

std::optional<QString> PrivateDirectory::path(QString* error) {
    return ensure(nominalPath(), error);
}

std::optional<QString> PrivateDirectory::resultsPath(QString* error) {
    // Called to create and check the directory before its results path is handed out; the results
    // file itself is neither created nor examined.
    if (!path(error))
        return std::nullopt;
    return resultsPathUnder(QDir::tempPath());
}

} // namespace sorvane
