#include "ostra/OstraService.h"

#include "ostra/ImportQueue.h"
#include "ostra/WaveFile.h"

#include <QJsonArray>

namespace sorvane::ostra {
namespace {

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
    QStringList paths;
    for (const QJsonValue& value : pathsValue.toArray()) {
        if (!value.isString())
            return error(QStringLiteral("The list of paths holds something that is not a path."));
        paths << value.toString();
    }
    // Optional: the simulation document the files belong to, for naming their waves' source.
    const QString document = request.value(QStringLiteral("document")).toString();
    const QStringList failures = importPaths(paths, document);
    if (failures.isEmpty())
        return {{QStringLiteral("status"), QStringLiteral("ok")}};
    QString message = failures.size() == 1 && paths.size() == 1
                          ? failures.first() + QLatin1Char('.')
                          : QStringLiteral("%1 of the %2 files could not be imported: %3.")
                                .arg(failures.size())
                                .arg(paths.size())
                                .arg(failures.join(QStringLiteral("; ")));
    if (failures.size() < paths.size())
        message += QStringLiteral(" The other files are being imported.");
    return error(message);
}

} // namespace sorvane::ostra
