#include "common/PrivateDirectory.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {
namespace {

std::optional<QString> refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<QString> PrivateDirectory::ensure(const QString& directory, QString* error) {
    const QByteArray native = QFile::encodeName(directory);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return refuse(error, QStringLiteral("Cannot create the private directory %1: %2")
                                 .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return check(directory, error);
}

std::optional<QString> PrivateDirectory::check(const QString& directory, QString* error) {
    const QByteArray native = QFile::encodeName(directory);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return refuse(error, QStringLiteral("Cannot examine the private directory %1: %2")
                                 .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISLNK(info.st_mode))
        return refuse(error, QStringLiteral(
                                 "The private directory %1 is a symbolic link; refusing to use it.")
                                 .arg(directory));
    if (!S_ISDIR(info.st_mode))
        return refuse(
            error, QStringLiteral("The private directory %1 is not a directory.").arg(directory));
    if (info.st_uid != ::geteuid())
        return refuse(
            error,
            QStringLiteral("The private directory %1 belongs to another user.").arg(directory));
    if ((info.st_mode & 077) != 0)
        return refuse(
            error,
            QStringLiteral(
                "The private directory %1 is open to other users (mode %2); refusing to use it.")
                .arg(directory)
                .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0')));
    return directory;
}

QString PrivateDirectory::nominalPath() {
    return QDir::tempPath() + QStringLiteral("/sorvane-") + QString::number(::geteuid());
}

std::optional<QString> PrivateDirectory::path(QString* error) {
    return ensure(nominalPath(), error);
}

std::optional<QString> PrivateDirectory::resultsPath(QString* error) {
    const auto directory = path(error);
    if (!directory)
        return std::nullopt;
    return *directory + QLatin1Char('/') + resultsFileName();
}

} // namespace sorvane
