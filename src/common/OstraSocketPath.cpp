/*
 * Picks the path of Ostra's socket from two places: the runtime directory first, then the private
 * directory. A place counts only if the whole path fits a socket address, and the runtime
 * directory must also pass the private directory check. One set of functions settles on a single
 * path, while the other lists both places in the same order.
 */
#include "common/OstraSocketPath.h"

#include "common/PrivateDirectory.h"

#include <QDir>
#include <QFile>

namespace sorvane::OstraSocketPath {
namespace {

QString inside(const QString& directory) {
    return directory + QLatin1Char('/') + serverName();
}

// Counts encoded bytes, not characters. "/Ostra Server" takes 13 of the 107, leaving 94 for the
// directory.
bool fits(const QString& socketPath) {
    return QFile::encodeName(socketPath).size() <= maximumBytes;
}

bool usableRuntimeDirectory(const QString& directory) {
    return !directory.isEmpty() && QDir::isAbsolutePath(directory) &&
           PrivateDirectory::check(directory).has_value() && fits(inside(directory));
}

} // namespace

std::optional<QString> choose(const QString& runtimeDirectory, const QString& privateDirectory,
                              QString* error) {
    if (usableRuntimeDirectory(runtimeDirectory))
        return inside(runtimeDirectory);
    const QString candidate = inside(privateDirectory);
    if (fits(candidate))
        return candidate;
    if (error)
        *error = QStringLiteral("The path of Ostra's socket, %1, is %2 bytes long, more than the "
                                "%3 a local socket address can hold. Set XDG_RUNTIME_DIR to a "
                                "private directory with a shorter path, or TMPDIR to a shorter "
                                "temporary directory.")
                     .arg(candidate)
                     .arg(QFile::encodeName(candidate).size())
                     .arg(maximumBytes);
    return std::nullopt;
}

QStringList candidates(const QString& runtimeDirectory, const QString& privateDirectory,
                       QString* error) {
    QStringList places;
    if (usableRuntimeDirectory(runtimeDirectory))
        places << inside(runtimeDirectory);
    if (!privateDirectory.isEmpty() && fits(inside(privateDirectory)))
        places << inside(privateDirectory);
    // Called only for the error it writes; the empty runtime directory makes it judge the private
    // one alone.
    if (places.isEmpty())
        choose(QString(), privateDirectory, error); // says why the private directory's is too long
    return places;
}

QStringList candidates(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString privateError;
    const auto directory = PrivateDirectory::path(&privateError);
    QStringList places = candidates(runtime, directory.value_or(QString()), error);
    // Without a private directory the list was built from an empty path, so the reason that
    // directory was refused is the one to report.
    if (places.isEmpty() && !directory && error)
        *error = privateError;
    return places;
}

std::optional<QString> path(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Tested before PrivateDirectory::path(), which would create the private directory even when
    // it is not needed.
    if (usableRuntimeDirectory(runtime))
        return inside(runtime);
    const auto directory = PrivateDirectory::path(error);
    if (!directory)
        return std::nullopt;
    return choose(QString(), *directory, error);
}

} // namespace sorvane::OstraSocketPath
