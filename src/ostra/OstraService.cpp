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

QStringList OstraService::importPaths(const QStringList& paths) {
    QStringList failures;
    for (const QString& path : paths) {
        QString why;
        if (WaveFile::check(path, imports_.maximumBytes(), &why))
            imports_.enqueue(path);
        else
            failures << QStringLiteral("%1: %2").arg(path, why);
    }
    if (report_) {
        for (const QString& failure : failures)
            report_(QStringLiteral("Could not import %1").arg(failure));
    }
    return failures;
}

// One request's files: the reply waits until each of them has been read.
struct OstraService::Batch {
    QStringList paths;    // as the request gave them
    QStringList failures; // "PATH: why", from the check or the reading
    QStringList awaited;  // queued and not read yet
    QJsonArray imported;
    Reply reply;
};

OstraService::OstraService(ImportQueue& imports) : imports_(imports) {
    importedConnection_ =
        QObject::connect(&imports_, &ImportQueue::imported,
                         [this](const ImportReport& report) { imported(report); });
}

OstraService::~OstraService() {
    QObject::disconnect(importedConnection_);
}

void OstraService::answer(const QJsonObject& request, Reply reply) {
    const QJsonValue operation = request.value(QStringLiteral("operation"));
    if (operation.toString() != operationName()) {
        reply(error(
            QStringLiteral("Ostra does not know the operation \"%1\".")
                .arg(operation.isString() ? operation.toString() : QStringLiteral("(none)"))));
        return;
    }
    const QJsonValue pathsValue = request.value(QStringLiteral("paths"));
    if (!pathsValue.isArray()) {
        reply(error(QStringLiteral("The request has no list of paths.")));
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->reply = std::move(reply);
    for (const QJsonValue& value : pathsValue.toArray()) {
        if (!value.isString()) {
            batch->reply(
                error(QStringLiteral("The list of paths holds something that is not a path.")));
            return;
        }
        batch->paths << value.toString();
    }
    // Awaited before they are queued: a queue that is idle starts on the first at once.
    for (const QString& path : batch->paths) {
        QString why;
        if (WaveFile::check(path, imports_.maximumBytes(), &why))
            batch->awaited << path;
        else
            batch->failures << QStringLiteral("%1: %2").arg(path, why);
    }
    if (report_) {
        for (const QString& failure : batch->failures)
            report_(QStringLiteral("Could not import %1").arg(failure));
    }
    const QStringList queued = batch->awaited;
    waiting_.push_back(batch);
    for (const QString& path : queued)
        imports_.enqueue(path);
    answerWhenRead(batch);
}

void OstraService::imported(const ImportReport& report) {
    // The files are read in the order they were queued: the oldest request awaiting this path
    // is the one it was queued for (the window's own imports are awaited by none).
    for (const std::shared_ptr<Batch>& batch : waiting_) {
        const qsizetype at = batch->awaited.indexOf(report.path);
        if (at < 0)
            continue;
        batch->awaited.removeAt(at);
        if (report.imported)
            batch->imported.append(
                QJsonObject{{QStringLiteral("path"), report.path},
                            {QStringLiteral("waves"), QJsonArray::fromStringList(report.waveNames)},
                            {QStringLiteral("points"), qint64(report.points)}});
        else
            batch->failures << QStringLiteral("%1: %2").arg(report.path, report.error);
        answerWhenRead(batch);
        return;
    }
}

void OstraService::answerWhenRead(std::shared_ptr<Batch> batch) {
    if (!batch->awaited.isEmpty())
        return;
    std::erase(waiting_, batch);
    if (batch->failures.isEmpty()) {
        batch->reply({{QStringLiteral("status"), QStringLiteral("ok")},
                      {QStringLiteral("imported"), batch->imported}});
        return;
    }
    const qsizetype total = batch->paths.size();
    QString message = batch->failures.size() == 1 && total == 1
                          ? batch->failures.first() + QLatin1Char('.')
                          : QStringLiteral("%1 of the %2 files could not be imported: %3.")
                                .arg(batch->failures.size())
                                .arg(total)
                                .arg(batch->failures.join(QStringLiteral("; ")));
    if (batch->failures.size() < total)
        message += QStringLiteral(" The other files were imported.");
    QJsonObject reply = error(message);
    reply.insert(QStringLiteral("imported"), batch->imported);
    batch->reply(reply);
}

} // namespace sorvane::ostra
