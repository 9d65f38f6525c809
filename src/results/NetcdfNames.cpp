/*
 * Reduces texts to plain ASCII names and keeps names that come out equal apart by remembering
 * those handed out.
 */
#include "results/NetcdfNames.h"

namespace sorvane {

QString netcdfName(const QString& text) {
    QString name;
    name.reserve(text.size());
    // A run of other characters gives one underscore, and none at the start: "/Field/2nd rate/"
    // becomes "Field_2nd_rate".
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain)
            name += c;
        else if (!name.isEmpty() && !name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
    }
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("_");
    if (name.front().isDigit())
        name.prepend(QLatin1Char('_'));
    return name;
}

QString NetcdfNameSet::take(const QString& first, const QString& second) {
    QString chosen = first;
    if (used_.contains(chosen) && !second.isEmpty())
        chosen = second;
    // Numbering builds on the first choice even when the second was tried: with "rate" and
    // "Field_rate" both taken, the result is "rate_2".
    for (int n = 2; used_.contains(chosen); ++n)
        chosen = first + QStringLiteral("_%1").arg(n);
    used_.insert(chosen);
    return chosen;
}

} // namespace sorvane
