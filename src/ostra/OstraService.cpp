#include "ostra/OstraService.h"

#include "ostra/ImportQueue.h"
#include "ostra/WaveFile.h"

#include <QJsonArray>

namespace sorvane::ostra {
namespace {

// A failure as a reply quotes it: a long path by its head and tail.
QString quotedFailure(const QString& failure, const QString& path) {
    if (path.size() <= OstraService::pathCharactersQuoted)
        return failure;
    const qsizetype half = OstraService::pathCharactersQuoted / 2;
    return path.left(half) + QStringLiteral("…") + path.right(half) + failure.mid(path.size());
}

QJsonObject error(const QString& message) {
    return {{QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("message"), message}};
}

} // namespace

QStringList OstraService::importPaths(const QStringList& paths, const QString& document) {
    QStringList failures;
    for (const QString& path : paths) {
        QString why;
        if (WaveFile::check(path, imports_.maximumBytes(), &why))
            imports_.enqueue(path, document);
        else
            failures << QStringLiteral("%1: %2").arg(path, why);
    }
    if (report_) {
        for (const QString& failure : failures)
            report_(QStringLiteral("Could not import %1").arg(failure));
    }
    return failures;
}

QJsonObject OstraService::answer(const QJsonObject& request) {
    const QJsonValue operation = request.value(QStringLiteral("operation"));
    if (operation.toString() != operationName())
        return error(
            QStringLiteral("Ostra does not know the operation \"%1\".")
                .arg(operation.isString() ? operation.toString() : QStringLiteral("(none)")));
    const QJsonValue pathsValue = request.value(QStringLiteral("paths"));
    if (!pathsValue.isArray())
        return error(QStringLiteral("The request has no list of paths."));
    const QJsonArray list = pathsValue.toArray();
    if (list.size() > maximumPaths)
        return error(QStringLiteral("The request names %1 files; Ostra takes at most %2 at once.")
                         .arg(list.size())
                         .arg(maximumPaths));
    QStringList paths;
    for (const QJsonValue& value : list) {
        if (!value.isString())
            return error(QStringLiteral("The list of paths holds something that is not a path."));
        paths << value.toString();
    }
    // Optional: the simulation document the files belong to, for naming their waves' source.
    const QString document = request.value(QStringLiteral("document")).toString();
    const QStringList failures = importPaths(paths, document);
    if (failures.isEmpty())
        return {{QStringLiteral("status"), QStringLiteral("ok")}};
    // The failures keep the paths' order, so each starts with the path that failed.
    QStringList named;
    for (qsizetype i = 0, p = 0; i < failures.size() && named.size() < failuresNamed; ++i) {
        while (p < paths.size() && !failures[i].startsWith(paths[p] + QStringLiteral(": ")))
            ++p;
        named << (p < paths.size() ? quotedFailure(failures[i], paths[p]) : failures[i]);
    }
    if (failures.size() > named.size())
        named << QStringLiteral("and %1 more").arg(failures.size() - named.size());
    QString message = failures.size() == 1 && paths.size() == 1
                          ? named.first() + QLatin1Char('.')
                          : QStringLiteral("%1 of the %2 files could not be imported: %3.")
                                .arg(failures.size())
                                .arg(paths.size())
                                .arg(named.join(QStringLiteral("; ")));
    if (failures.size() < paths.size())
        message += QStringLiteral(" The other files are being imported.");
    return error(message);
}

} // namespace sorvane::ostra
