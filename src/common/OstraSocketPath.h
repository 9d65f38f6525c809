#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// Where Ostra's local socket lives, computed the same way by Sorvane and by Ostra. A Unix socket
// address holds at most 107 bytes of path, so the place must not depend on how long the
// temporary directory's path happens to be.
namespace OstraSocketPath {

inline QString serverName() {
    return QStringLiteral("Ostra Server");
}

// Bytes of path a socket address can hold (sun_path is 108 bytes, with its terminating NUL).
constexpr qsizetype maximumBytes = 107;

// "$XDG_RUNTIME_DIR/Ostra Server" when that variable names an absolute directory that is the
// user's own and closed to others, and the path fits; otherwise "<private directory>/Ostra
// Server". Nothing, with a reason for the user, when neither fits or the private directory is
// refused.
std::optional<QString> path(QString* error = nullptr);

// Where a sender looks, in order: the runtime directory's socket (as for path()), then the private
// directory's, so that a receiver listening in either place is reached. Empty, with a reason for
// the user, when neither fits.
QStringList candidates(QString* error = nullptr);
QStringList candidates(const QString& runtimeDirectory, const QString& privateDirectory,
                       QString* error = nullptr);

// The same rule for a given runtime directory (empty when unset) and private directory.
std::optional<QString> choose(const QString& runtimeDirectory, const QString& privateDirectory,
                              QString* error = nullptr);

} // namespace OstraSocketPath
} // namespace sorvane
