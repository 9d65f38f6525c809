/*
 * Parses a text of x y pairs into a piecewise linear function and evaluates it. `fromText` ensures
 * at least one point, as many ys as xs, and rising xs; `valueAt` depends on all three and checks
 * none of them.
 */
#include "engine/LookupTable.h"

#include "engine/AttributeNumber.h"
#include "engine/EngineError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sorvane {

LookupTable LookupTable::fromText(const QString& text, const QString& owner) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList fields = text.split(separators, Qt::SkipEmptyParts);
    if (fields.isEmpty())
        throw EngineError(QStringLiteral("the \"table\" of %1 holds no points").arg(owner));
    if (fields.size() % 2 != 0)
        throw EngineError(QStringLiteral("the \"table\" of %1 holds %2 numbers; it needs x y pairs")
                              .arg(owner)
                              .arg(fields.size()));
    LookupTable table;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto value = parseNumber(fields[i]);
        if (!value)
            throw EngineError(QStringLiteral("the \"table\" of %1 holds \"%2\", which is not a "
                                             "number")
                                  .arg(owner, fields[i]));
        (i % 2 == 0 ? table.xs_ : table.ys_).push_back(*value);
    }
    // The negated `>` also rejects equal neighbours, which would make `valueAt` divide by zero,
    // and NaN.
    for (std::size_t i = 1; i < table.xs_.size(); ++i) {
        if (!(table.xs_[i] > table.xs_[i - 1]))
            throw EngineError(QStringLiteral("the \"table\" of %1 has x values that do not "
                                             "increase: %2 after %3")
                                  .arg(owner)
                                  .arg(table.xs_[i])
                                  .arg(table.xs_[i - 1]));
    }
    return table;
}

double LookupTable::valueAt(double x) const {
    // NaN fails both range tests below, and the search would then return the end, one past the
    // last point.
    if (std::isnan(x))
        return x;
    if (x <= xs_.front())
        return ys_.front();
    if (x >= xs_.back())
        return ys_.back();
    // The first point beyond x; x lies between it and the one before.
    const auto upper = std::upper_bound(xs_.begin(), xs_.end(), x);
    // The range tests above keep i between 1 and the last index, so i - 1 is valid.
    const auto i = static_cast<std::size_t>(upper - xs_.begin());
    // With points (0, 10) and (4, 30), x = 1 gives i = 1, fraction 0.25 and the result 15.
    const double fraction = (x - xs_[i - 1]) / (xs_[i] - xs_[i - 1]);
    return ys_[i - 1] + fraction * (ys_[i] - ys_[i - 1]);
}

} // namespace sorvane
