#pragma once

#include <QString>
#include <optional>

namespace sorvane {

// The per-user directory that holds the engine's results file and the Ostra socket:
// "sorvane-<uid>" under the system temporary directory, mode 0700. The application and the engine
// both call this, so they always agree on where the results are.
class PrivateDirectory {
public:
    // The directory, created when missing. Refuses (nothing, with a reason) a path that is a
    // symbolic link, not a directory, owned by another user, or open to others.
    static std::optional<QString> path(QString* error = nullptr);

    // Where the directory is, without creating or checking it: for naming the place in messages.
    static QString nominalPath();

    // The same check for any directory path, so it can be tested without touching the real one.
    static std::optional<QString> ensure(const QString& directory, QString* error = nullptr);
    // The same check without creating anything: for a directory someone else provides.
    static std::optional<QString> check(const QString& directory, QString* error = nullptr);
    // The check alone, for a directory someone else was to make: false, with a reason, for one
    // that exists and is refused; true for one that does not exist.
    static bool checkIfPresent(const QString& directory, QString* error = nullptr);

    // The directory a process whose temporary directory is `temporaryDirectory` takes as its
    // private directory, and the results file in it. A run's folder is its engine's temporary
    // directory, so resultsPathUnder(run folder) is the one place the results path of a run is
    // made: the engine, the window and the batch tool all come here.
    static QString nominalPathUnder(const QString& temporaryDirectory);
    static QString resultsPathUnder(const QString& temporaryDirectory);

    // "<private directory>/Tarnel.txt" of this process (its temporary directory's run), once the
    // directory passes the check.
    static std::optional<QString> resultsPath(QString* error = nullptr);

    static QString resultsFileName() { return QStringLiteral("Tarnel.txt"); }
};

} // namespace sorvane
