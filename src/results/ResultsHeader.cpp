/*
 * Takes the response labels from a header's fields, stopping at whichever runs out first, the
 * fields or the count asked for.
 */
#include "results/ResultsHeader.h"

#include "common/Log.h"

namespace sorvane {

QStringList ResultsHeader::labels(uint32_t leadingFields, uint32_t responseCount,
                                  QString* error) const {
    QStringList labels;
    for (qsizetype i = leadingFields; i < fields.size() && labels.size() < responseCount; ++i)
        labels.append(fields[i]);
    // A line that did not come whole explains missing labels better than their count, so its
    // problem is reported first.
    QString why = problem;
    if (why.isEmpty() && labels.size() < static_cast<qsizetype>(responseCount))
        why = QStringLiteral("The data file, %1, names %2 recorded outputs in its header; "
                             "%3 were expected.")
                  .arg(path)
                  .arg(labels.size())
                  .arg(responseCount);
    if (!why.isEmpty()) {
        logLine(why);
        if (error)
            *error = why;
    }
    return labels;
}

} // namespace sorvane
