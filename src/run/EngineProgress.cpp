/*
 * Turns the engine's raw output into progress values: OutputLines joins text pieces into whole
 * lines, and parse reads one such line into an EngineProgress, from which fraction and description
 * are derived.
 */
#include "run/EngineProgress.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace sorvane {

double EngineProgress::fraction() const {
    if (rows == 0)
        return 0.0;
    return std::clamp(double(rowsWritten) / double(rows), 0.0, 1.0);
}

QString EngineProgress::description() const {
    const QString days = QStringLiteral("day %1 of %2").arg(day, lastDay);
    if (runs <= 1)
        return days;
    // The day text goes in last, so a percent sign in it is not taken for a placeholder by a later
    // arg.
    return QStringLiteral("run %1 of %2, %3").arg(run).arg(runs).arg(days);
}

std::optional<EngineProgress> EngineProgress::parse(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^Progress: run (\d+) of (\d+), day (\S+) of (\S+), (\d+) of (\d+) (rows|steps)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    EngineProgress progress;
    bool ok[4] = {};
    progress.run = match.captured(1).toUInt(&ok[0]);
    progress.runs = match.captured(2).toUInt(&ok[1]);
    progress.day = match.captured(3);
    progress.lastDay = match.captured(4);
    progress.rowsWritten = match.captured(5).toULongLong(&ok[2]);
    progress.rows = match.captured(6).toULongLong(&ok[3]);
    progress.count = match.captured(7) == QLatin1String("steps") ? Count::Steps : Count::Rows;
    // The pattern allows any number of digits, so a number too large for its type is caught here
    // through ok. 5 of 3 rows is refused, while 0 of 0 passes and fraction gives 0.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || progress.rowsWritten > progress.rows)
        return std::nullopt;
    return progress;
}

QStringList OutputLines::take(const QString& text) {
    partial_ += text;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = partial_.indexOf(QLatin1Char('\n')); end >= 0;
         end = partial_.indexOf(QLatin1Char('\n'), start)) {
        QString line = partial_.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    // Text after the last line break waits for the next call: "day 4", then "1" and a break,
    // yields "day 41".
    partial_.remove(0, start);
    return lines;
}

} // namespace sorvane
