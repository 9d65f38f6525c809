/*
 * Imports queued files into the wave store. `startNext` takes the front entry and has a worker
 * read it; the watcher's signal then brings `finishCurrent`, which fills the store, emits the
 * report and calls `startNext` again. The worker touches no member of the queue, so none needs a
 * lock.
 */
#include "ostra/ImportQueue.h"

#include <QDateTime>

#include "ostra/WaveStore.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace sorvane::ostra {

QString reportLine(const ImportReport& report) {
    if (!report.imported)
        return QStringLiteral("Could not import %1: %2").arg(report.path, report.error);
    const QString waves = report.waveNames.size() == 1
                              ? QStringLiteral("1 wave")
                              : QStringLiteral("%1 waves").arg(report.waveNames.size());
    const QString points = report.points == 1 ? QStringLiteral("1 point")
                                              : QStringLiteral("%1 points").arg(report.points);
    // One `arg` call fills all four places at once, so a `%1` inside a path or wave name is not
    // taken for a place to fill. Two waves a and b of 100 points read "2 waves (a, b), 100 points
    // each".
    QString line =
        QStringLiteral("Imported %1: %2 (%3), %4 each")
            .arg(report.path, waves, report.waveNames.join(QStringLiteral(", ")), points);
    if (report.replaced > 0)
        line +=
            QStringLiteral("; replaced the %1 waves of its earlier import").arg(report.replaced);
    return line;
}

ImportQueue::ImportQueue(WaveStore& store, uint64_t maximumBytes, QObject* parent)
    : QObject(parent), store_(store), maximumBytes_(maximumBytes) {
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &ImportQueue::finishCurrent);
}

ImportQueue::~ImportQueue() {
    // The worker only reads the file into its own result; waiting keeps it from outliving us.
    watcher_.waitForFinished();
}

void ImportQueue::enqueue(const QString& path, const QString& document) {
    pending_.emplace_back(path, document);
    if (!running_)
        startNext();
}

void ImportQueue::startNext() {
    if (pending_.empty())
        return;
    // Kept for `finishCurrent`, as the outcome does not carry the path or the document.
    current_ = pending_.front().first;
    currentDocument_ = pending_.front().second;
    pending_.pop_front();
    running_ = true;
    const uint64_t limit = maximumBytes_;
    // Captures copies of the path and the limit, not `this`.
    watcher_.setFuture(QtConcurrent::run([path = current_, limit] {
        Outcome outcome;
        outcome.contents = WaveImport::fromFile(path, limit, &outcome.error);
        return outcome;
    }));
}

void ImportQueue::finishCurrent() {
    // A copy of the future's result, so its waves can be moved out below.
    Outcome outcome = watcher_.result();
    running_ = false;
    ImportReport report;
    report.path = current_;
    if (outcome.contents) {
        report.imported = true;
        report.points = outcome.contents->points;
        // The document's name and the time its run wrote the file tell runs apart.
        const QString document = QFileInfo(currentDocument_).fileName();
        const QString run = QFileInfo(current_)
                                .lastModified()
                                .toString(Qt::ISODate)
                                .replace(QLatin1Char('T'), QLatin1Char(' '));
        for (Wave& wave : outcome.contents->waves) {
            wave.document = document;
            wave.run = run;
            // The names must be gathered before the waves are moved into the store.
            report.waveNames << wave.name;
        }
        // The absolute path is the key, so a file given once by a relative path and once by its
        // full one counts as the same source.
        report.replaced = store_.replaceSource(QFileInfo(current_).absoluteFilePath(),
                                               std::move(outcome.contents->waves));
    } else {
        report.error = outcome.error;
    }
    emit imported(report);
    startNext();
}

} // namespace sorvane::ostra
