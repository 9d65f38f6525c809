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
};

} // namespace sorvane
