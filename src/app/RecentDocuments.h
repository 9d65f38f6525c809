#pragma once

#include <QStringList>

namespace sorvane {

// The documents opened or saved most recently, newest first, kept in the user's settings.
class RecentDocuments {
public:
    static constexpr int maximumCount = 10;

    // The remembered documents that still exist.
    static QStringList paths();
    static void add(const QString& path);
    static void clear();
    // What a list of `paths` shows: each file's name, and where two names are the same, the
    // folder too ("pump.sorvane — examples"), its whole path when the folders' names are the
    // same as well.
    static QStringList displayNames(const QStringList& paths);
};

} // namespace sorvane
