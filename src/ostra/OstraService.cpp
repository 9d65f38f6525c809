#include "ostra/OstraService.h"

#include "ostra/ImportQueue.h"
#include "ostra/WaveFile.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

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

// One request's files: the reply waits until each of them has been read.
struct OstraService::Batch {
    QStringList paths;    // as the request gave them
    QStringList failures; // "PATH: why", from the check or the reading, in the paths' order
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
    const QJsonArray list = pathsValue.toArray();
    if (list.size() > maximumPaths) {
        reply(error(QStringLiteral("The request names %1 files; Ostra takes at most %2 at once.")
                        .arg(list.size())
                        .arg(maximumPaths)));
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->reply = std::move(reply);
    for (const QJsonValue& value : list) {
        if (!value.isString()) {
            batch->reply(
                error(QStringLiteral("The list of paths holds something that is not a path.")));
            return;
        }
        batch->paths << value.toString();
    }
    // Optional: the simulation document the files belong to, for naming their waves' source.
    const QString document = request.value(QStringLiteral("document")).toString();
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
        imports_.enqueue(path, document);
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
    const QStringList& paths = batch->paths;
    // In the paths' order, each once, so each starts with the path that failed; a request may
    // name thousands of paths, so the order comes from an index of them, not a search.
    QHash<QString, qsizetype> pathIndex;
    for (qsizetype i = 0; i < paths.size(); ++i)
        pathIndex.insert(paths[i], i);
    const auto indexOf = [&](const QString& failure) {
        const QString separator = QStringLiteral(": ");
        qsizetype found = paths.size(); // a failure of no path named goes last
        for (qsizetype at = failure.indexOf(separator); at >= 0;
             at = failure.indexOf(separator, at + 1)) {
            const auto hit = pathIndex.constFind(failure.left(at));
            if (hit != pathIndex.cend())
                found = std::min(found, *hit);
        }
        return found;
    };
    std::vector<std::pair<qsizetype, QString>> ordered;
    QSet<QString> seen;
    for (const QString& failure : batch->failures) {
        if (!seen.contains(failure)) {
            seen.insert(failure);
            ordered.emplace_back(indexOf(failure), failure);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList failures;
    for (auto& entry : ordered)
        failures << std::move(entry.second);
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
        message += QStringLiteral(" The other files were imported.");
    QJsonObject reply = error(message);
    reply.insert(QStringLiteral("imported"), batch->imported);
    batch->reply(reply);
}

} // namespace sorvane::ostra
