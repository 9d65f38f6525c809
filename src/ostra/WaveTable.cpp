/*
 * Turns waves into separated text and writes them as CSV files. The CSV and the tab-separated form
 * share one table builder and differ only in the separator and in how a name is made fit for a
 * field. Saving names each file against the names already given in the same call, then writes it.
 */
#include "ostra/WaveTable.h"

#include "common/NumberText.h"
#include "common/SafeFile.h"
#include "results/SliceCsv.h"

#include <QDir>

#include <algorithm>

namespace sorvane::ostra {
namespace {

// A tab or newline inside a name would otherwise read as the start of a new cell or row.
QString tsvField(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString table(const std::vector<const Wave*>& waves, QChar separator,
              QString (*field)(const QString&)) {
    QStringList header{QStringLiteral("row")};
    std::size_t points = 0;
    for (const Wave* wave : waves) {
        header << field(wave->name);
        // The longest wave decides how many lines the table gets.
        points = std::max(points, wave->values.size());
    }
    QString text = header.join(separator) + QLatin1Char('\n');
    for (std::size_t row = 0; row < points; ++row) {
        text += QString::number(row);
        for (const Wave* wave : waves) {
            // Written even past a wave's end, so later columns stay in place: a one-point wave
            // between two longer ones gives "1,x,,y" in row 1.
            text += separator;
            if (row < wave->values.size())
                text += floatText(wave->values[row]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString tsv(const QString& text) {
    return tsvField(text);
}

} // namespace

QByteArray WaveTable::csv(const std::vector<const Wave*>& waves) {
    return table(waves, QLatin1Char(','), csvText).toUtf8();
}

QString WaveTable::tabSeparated(const std::vector<const Wave*>& waves) {
    return table(waves, QLatin1Char('\t'), tsv);
}

QString WaveTable::fileNameFor(const QString& waveName, const QStringList& taken) {
    QString base;
    for (const QChar c : waveName)
        base += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
                    ? QLatin1Char('_')
                    : c;
    base = base.trimmed();
    // A blank name gives "wave.csv", and ".a" gives "wave.a.csv" instead of a name with a leading
    // dot.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("wave"));
    QString name = base + QStringLiteral(".csv");
    // Three waves named "a" give "a.csv", "a 2.csv" and "a 3.csv". Case is ignored because some
    // file systems treat "A.csv" and "a.csv" as one file.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1 %2.csv").arg(base).arg(n);
    return name;
}

std::optional<QStringList>
WaveTable::saveWaves(const QString& folder, const std::vector<const Wave*>& waves, QString* error) {
    const QDir directory(folder);
    if (!directory.exists()) {
        *error = QStringLiteral("The folder %1 does not exist.").arg(folder);
        return std::nullopt;
    }
    QStringList names;
    QStringList written;
    for (const Wave* wave : waves) {
        const QString name = fileNameFor(wave->name, names);
        names << name;
        const QString path = directory.filePath(name);
        // The first failure ends the loop; files written before it stay in the folder.
        if (!writeFileSafely(path, csv({wave}), error))
            return std::nullopt;
        written << path;
    }
    return written;
}

} // namespace sorvane::ostra
