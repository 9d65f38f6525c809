#include "results/ManifestEntries.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace sorvane {

namespace {

// A manifest is a few lines; anything much larger is not one.
constexpr qint64 largestManifest = qint64(1) << 20;

} // namespace

std::optional<RunManifestEntries> readRunManifest(const QString& path, QString* error) {
    auto fail = [&](const QString& reason) -> std::optional<RunManifestEntries> {
        if (error)
            *error = QStringLiteral("The run's manifest %1 %2.").arg(path, reason);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return RunManifestEntries{};
    if (!info.isFile())
        return fail(QStringLiteral("is not a regular file"));
    if (info.size() > largestManifest)
        return fail(QStringLiteral("is too large to be a manifest"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("could not be read: %1").arg(file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("is not a JSON object"));
    RunManifestEntries entries;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        entries.emplace_back(it.key(), it.value());
    return entries;
}

} // namespace sorvane
