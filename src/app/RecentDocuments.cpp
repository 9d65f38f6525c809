#include "app/RecentDocuments.h"

#include <QFileInfo>
#include <QSettings>

namespace sorvane {
namespace {
const QString key = QStringLiteral("recentDocuments");
}

QStringList RecentDocuments::paths() {
    QStringList existing;
    for (const QString& path : QSettings().value(key).toStringList()) {
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

void RecentDocuments::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings;
    QStringList list = settings.value(key).toStringList();
    list.removeAll(absolute);
    list.prepend(absolute);
    settings.setValue(key, list.mid(0, maximumCount));
}

void RecentDocuments::clear() {
    QSettings().remove(key);
}

} // namespace sorvane
