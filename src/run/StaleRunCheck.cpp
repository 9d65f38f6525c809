/*
 * Decides whether a finished run still matches its document and, if not, words the first
 * difference found as a sentence. reason reads the run's manifest, then compares the digest of the
 * document on disk with the recorded one. Only when those differ does it load the copy kept with
 * the run and let settingsChange look for a setting that matters. Model and data files are checked
 * by digest after that. Throughout, an empty optional means no difference, and the first text
 * found ends the search, so the order of the checks decides which change is named.
 */
#include "run/StaleRunCheck.h"

#include "common/FileDigest.h"
#include "document/SettingKeys.h"
#include "document/SettingsRecord.h"
#include "document/SimulationFile.h"
#include "run/RunProvenance.h"

#include <QJsonArray>

#include <cmath>

namespace sorvane::StaleRunCheck {
namespace {

// Gives a blank value a visible word, so a message reads "the run length is empty now" instead of
// leaving a gap.
QString shown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("empty") : text;
}

// Two values of a setting are the same when they read as the same number, or else as the same
// text: "2" and "2.0" make the same run.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Trimming comes first, so "2 " and "2" already match as text.
    const QString ta = recordText(a).trimmed();
    const QString tb = recordText(b).trimmed();
    if (ta == tb)
        return true;
    bool okA = false;
    bool okB = false;
    const double na = ta.toDouble(&okA);
    const double nb = tb.toDouble(&okB);
    return okA && okB && na == nb;
}

std::optional<QString> changed(const QString& what, const QVariant& earlier, const QVariant& now) {
    if (sameValue(earlier, now))
        return std::nullopt;
    // One arg call fills all the places in a single pass, so a "%2" inside a value is left as it
    // stands.
    return QStringLiteral("%1 is %2 now, the last run used %3")
        .arg(what, shown(recordText(now).trimmed()), shown(recordText(earlier).trimmed()));
}

QString portList(const RowList& rows) {
    QStringList ports;
    for (const QVariant& row : rows)
        ports << recordText(row.toMap().value(SettingKeys::portPath));
    return ports.isEmpty() ? QStringLiteral("none") : ports.join(QStringLiteral(", "));
}

// Rows of `key` compared field by field, `fields` naming each field for the message.
std::optional<QString> rowsChange(const SettingsRecord& earlier, const SettingsRecord& current,
                                  const QString& key, const QString& plural,
                                  const QString& singular,
                                  const std::vector<std::pair<QString, QString>>& fields) {
    const RowList before = earlier.rows(key);
    const RowList now = current.rows(key);
    // The sizes are compared first because the loop indexes both lists with r. Order counts too:
    // ports A, B against B, A is reported as a change.
    bool samePorts = before.size() == now.size();
    for (qsizetype r = 0; samePorts && r < now.size(); ++r)
        samePorts = recordText(before[r].toMap().value(SettingKeys::portPath)) ==
                    recordText(now[r].toMap().value(SettingKeys::portPath));
    if (!samePorts)
        return QStringLiteral("the %1 are %2 now, the last run had %3")
            .arg(plural, portList(now), portList(before));
    // Here both lists have the same length and the same port at each index, so rows can be paired
    // by position.
    for (qsizetype r = 0; r < now.size(); ++r) {
        const Row a = before[r].toMap();
        const Row b = now[r].toMap();
        const QString port = recordText(b.value(SettingKeys::portPath));
        for (const auto& [field, name] : fields) {
            if (auto change =
                    changed(QStringLiteral("the %1 of the %2 %3").arg(name, singular, port),
                            a.value(field), b.value(field)))
                return change;
        }
    }
    return std::nullopt;
}

// An empty path means the manifest names no file, so there is nothing to compare. A file that
// cannot be read counts as a change.
std::optional<QString> digestChange(const QString& what, const QString& path,
                                    const QString& digest) {
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QString> now = fileSha256(path);
    if (!now)
        return QStringLiteral("%1 %2 the last run used can no longer be read").arg(what, path);
    if (*now != digest)
        return QStringLiteral("%1 %2 changed since the last run").arg(what, path);
    return std::nullopt;
}

} // namespace

std::optional<QString> settingsChange(const SettingsRecord& earlier,
                                      const SettingsRecord& current) {
    // Listed in the order they are reported: if both the report step and the start day differ,
    // only the report step is named.
    const std::pair<QLatin1StringView, const char*> settings[] = {
        {SettingKeys::modelPath, "the model document"},
        {SettingKeys::reportStep, "the report step"},
        {SettingKeys::runLength, "the run length"},
        {SettingKeys::stepsPerDay, "the steps per day"},
        {SettingKeys::startDay, "the start day"},
        {SettingKeys::dimensions, "the grid"},
    };
    for (const auto& [key, name] : settings) {
        const QString k = key;
        if (auto change = changed(QString::fromLatin1(name), earlier.value(k), current.value(k)))
            return change;
    }
    if (auto change = rowsChange(earlier, current, SettingKeys::steppers,
                                 QStringLiteral("steppers"), QStringLiteral("stepper"),
                                 {{SettingKeys::start, QStringLiteral("start")},
                                  {SettingKeys::step, QStringLiteral("step")},
                                  {SettingKeys::stop, QStringLiteral("stop")}}))
        return change;
    return rowsChange(earlier, current, SettingKeys::initializations,
                      QStringLiteral("initializations"), QStringLiteral("initialization of"),
                      {{SettingKeys::coordinates, QStringLiteral("cell")},
                       {SettingKeys::value, QStringLiteral("value")}});
}

std::optional<QString> reason(const QString& runFolder, const QString& documentPath,
                              const SettingsRecord& current) {
    QString why;
    const std::optional<QJsonObject> manifest = RunProvenance::read(runFolder, &why);
    if (!manifest)
        return QStringLiteral("the last run's record cannot be used: %1").arg(why);
    const std::optional<QString> documentDigest = fileSha256(documentPath);
    // An unreadable document gives an empty optional, which equals no string, so it too leads to
    // the comparison with the kept copy.
    if (documentDigest != manifest->value(QStringLiteral("documentSha256")).toString()) {
        const SettingsRecordPtr earlier =
            SimulationFile::readFile(RunProvenance::documentCopyPath(runFolder));
        // Without a readable copy the differing setting cannot be named, so the general reason is
        // given.
        if (!earlier)
            return QStringLiteral("the document changed since the last run");
        if (auto change = settingsChange(*earlier, current))
            return change;
    }
    // Reached also when the document differs only in settings that settingsChange ignores, since
    // these files can change on their own. The paths are those recorded by the run.
    if (auto change = digestChange(QStringLiteral("the model document"),
                                   manifest->value(QStringLiteral("modelPath")).toString(),
                                   manifest->value(QStringLiteral("modelSha256")).toString()))
        return change;
    // A missing "dataFiles" entry reads as an empty array, and an item without a path is passed
    // over by digestChange.
    for (const QJsonValue& item : manifest->value(QStringLiteral("dataFiles")).toArray()) {
        const QJsonObject file = item.toObject();
        if (auto change = digestChange(QStringLiteral("the data file"),
                                       file.value(QStringLiteral("path")).toString(),
                                       file.value(QStringLiteral("sha256")).toString()))
            return change;
    }
    return std::nullopt;
}

} // namespace sorvane::StaleRunCheck
