/*
 * Keeps the list of recent paths under one settings key, with no copy in memory: each call reads
 * or writes QSettings afresh. add and clear sync after their change, and displayNames works purely
 * on the list it is given.
 */
#include "app/RecentDocuments.h"

#include "common/SafeSettingsFormat.h"

#include <QDir>
#include <QFileInfo>

#include <QSettings>
#include <algorithm>

namespace sorvane {
namespace {
const QString key = QStringLiteral("recentDocuments");
}

QStringList RecentDocuments::paths() {
    QStringList existing;
    for (const QString& path : QSettings().value(key).toStringList()) {
        // A missing file is left out of the result but stays in the settings, so it shows again
        // once its disk is back.
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

void RecentDocuments::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings;
    QStringList list = settings.value(key).toStringList();
    // Removing first keeps a reopened document from appearing twice. With ten stored, a new path
    // makes eleven and mid drops the oldest.
    list.removeAll(absolute);
    list.prepend(absolute);
    settings.setValue(key, list.mid(0, maximumCount));
    SafeSettingsFormat::sync(settings);
}

void RecentDocuments::clear() {
    QSettings settings;
    settings.remove(key);
    SafeSettingsFormat::sync(settings);
}

QStringList RecentDocuments::displayNames(const QStringList& paths) {
    const auto count = [&paths](auto part, const QString& value) {
        return std::count_if(paths.begin(), paths.end(),
                             [&](const QString& path) { return part(QFileInfo(path)) == value; });
    };
    const auto fileName = [](const QFileInfo& info) { return info.fileName(); };
    const auto folderName = [](const QFileInfo& info) { return info.absoluteDir().dirName(); };
    QStringList names;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The count includes the path itself, so 1 means the name is unique. For
        // /a/x/pump.sorvane, /b/x/pump.sorvane and /c/y/pump.sorvane, the first two show /a/x and
        // /b/x, the third only y.
        if (count(fileName, info.fileName()) < 2) {
            names << info.fileName();
            continue;
        }
        // Only among the documents of that name do the folders' names have to differ.
        const auto sameNameAndFolder =
            std::count_if(paths.begin(), paths.end(), [&](const QString& other) {
                const QFileInfo o(other);
                return o.fileName() == info.fileName() && folderName(o) == folderName(info);
            });
        names << QStringLiteral("%1 \u2014 %2")
                     .arg(info.fileName(), sameNameAndFolder < 2
                                               ? folderName(info)
                                               : QDir::toNativeSeparators(info.absolutePath()));
    }
    return names;
}

} // namespace sorvane
