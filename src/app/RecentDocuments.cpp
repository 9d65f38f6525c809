#include "app/RecentDocuments.h"

#include "common/SafeSettingsFormat.h"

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
    SafeSettingsFormat::sync(settings);
}

void RecentDocuments::clear() {
    QSettings settings;
    settings.remove(key);
    SafeSettingsFormat::sync(settings);
}

} // namespace sorvane
