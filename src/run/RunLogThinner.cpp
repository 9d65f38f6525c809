/*
 * Sorts log lines by their text, thinning the run lines by a count and the time since the last one
 * kept.
 */
#include "run/RunLogThinner.h"

#include <QRegularExpression>

namespace sorvane {

bool RunLogThinner::keep(const QString& line, qint64 elapsedMs) {
    static const QRegularExpression runLine(QStringLiteral(R"(^Run (\d+) of (\d+)(:|$))"));
    if (line.startsWith(QLatin1String("Progress: ")))
        return false;
    const QRegularExpressionMatch match = runLine.match(line);
    if (!match.hasMatch())
        return true;
    const QString run = match.captured(1);
    // The increment comes first so that each run line is counted; by default the 21st is the first
    // that time can drop.
    const bool always =
        ++runLines_ <= keptFirst_ || run == QLatin1String("1") || run == match.captured(2);
    if (!always && elapsedMs - lastKeptMs_ < intervalMs) {
        ++leftOut_;
        return false;
    }
    lastKeptMs_ = elapsedMs;
    return true;
}

} // namespace sorvane
