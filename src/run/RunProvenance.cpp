/*
 * Finds a run's manifest, reads it with checks, and turns it into text. Both file paths are built
 * from the run folder through PrivateDirectory. read adds to readFile the demand for a document
 * digest, and csvComment formats what rows returns, so a change to rows shows in the CSV header
 * too.
 */
#include "run/RunProvenance.h"

#include "common/PrivateDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace sorvane::RunProvenance {
namespace {

// A manifest is a few kilobytes; a data file list of thousands still far below this.
constexpr qint64 largestManifest = qint64(16) << 20;

// Whole numbers are printed without exponent or fraction, so 3.0 becomes "3"; others get the
// shortest text that reads back as the same double, such as "0.1". toString gives empty text for
// anything that is not a string.
QString valueText(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

} // namespace

QString manifestPath(const QString& runFolder) {
    return PrivateDirectory::nominalPathUnder(runFolder) + QStringLiteral("/run.json");
}

QString documentCopyPath(const QString& runFolder) {
    return PrivateDirectory::nominalPathUnder(runFolder) + QStringLiteral("/run-document.sorvane");
}

std::optional<QJsonObject> readFile(const QString& path, QString* error) {
    const auto refuse = [error](const QString& why) -> std::optional<QJsonObject> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("there is no %1").arg(path));
    // isFile follows links, so a link needs its own test. The size is checked before readAll loads
    // the whole file into memory.
    if (!info.isFile() || info.isSymLink() || info.size() > largestManifest)
        return refuse(QStringLiteral("%1 is not a run's record").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // Text that does not parse gives a null document, so this one test turns away both broken JSON
    // and a top-level array.
    if (!document.isObject())
        return refuse(QStringLiteral("%1 is not a run's record").arg(path));
    return document.object();
}

std::optional<QJsonObject> read(const QString& runFolder, QString* error) {
    const QString path = manifestPath(runFolder);
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("the run keeps no record of what it was made from (no %1)")
                         .arg(path);
        return std::nullopt;
    }
    std::optional<QJsonObject> manifest = readFile(path, error);
    // Any JSON object gets through readFile; only the presence of the key is tested here, not its
    // value.
    if (manifest && !manifest->contains(QStringLiteral("documentSha256"))) {
        if (error)
            *error = QStringLiteral("%1 is not a run's record").arg(path);
        return std::nullopt;
    }
    return manifest;
}

std::vector<std::pair<QString, QString>> rows(const QJsonObject& manifest) {
    std::vector<std::pair<QString, QString>> rows;
    for (auto field = manifest.begin(); field != manifest.end(); ++field) {
        // An array, whatever its key, becomes one dataFile row per item: three items give three
        // rows, an empty array none.
        if (field.value().isArray()) {
            for (const QJsonValue& item : field.value().toArray()) {
                const QJsonObject file = item.toObject();
                rows.emplace_back(QStringLiteral("dataFile"),
                                  file.value(QStringLiteral("sha256")).toString() +
                                      QStringLiteral("  ") +
                                      file.value(QStringLiteral("path")).toString());
            }
            continue;
        }
        rows.emplace_back(field.key(), valueText(field.value()));
    }
    return rows;
}

QByteArray csvComment(const QJsonObject& manifest) {
    QByteArray text;
    for (const auto& [key, value] : rows(manifest)) {
        // A line break in a path would end the comment and start a row.
        QString line = key + QStringLiteral(": ") + value;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        text += "# " + line.toUtf8() + '\n';
    }
    return text;
}

} // namespace sorvane::RunProvenance
