#pragma once

#include "ostra/WaveImport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

#include <deque>

namespace sorvane::ostra {

class WaveStore;

// What became of one file's import.
struct ImportReport {
    QString path;
    bool imported = false;
    QString error;         // why not, when not imported
    QStringList waveNames; // in file order
    uint32_t points = 0;
    std::size_t replaced = 0; // waves of an earlier import of the same file that were replaced
};

// The line Ostra prints or shows for one import.
QString reportLine(const ImportReport& report);

// Reads files one after another on a worker thread, so a large file never holds up the window or
// the socket, and puts their waves into the store in the order the files were given.
class ImportQueue : public QObject {
    Q_OBJECT
public:
    ImportQueue(WaveStore& store, uint64_t maximumBytes, QObject* parent = nullptr);
    ~ImportQueue() override;

    uint64_t maximumBytes() const { return maximumBytes_; }
    // `document`: the simulation document the file came from, when the sender named it.
    void enqueue(const QString& path, const QString& document = {});
    bool idle() const { return !running_ && pending_.empty(); }

signals:
    void imported(const sorvane::ostra::ImportReport& report);

private:
    struct Outcome {
        std::optional<WaveFileContents> contents;
        QString error;
    };
    void startNext();
    void finishCurrent();

    WaveStore& store_;
    uint64_t maximumBytes_;
    std::deque<std::pair<QString, QString>> pending_; // path, document
    QString current_;
    QString currentDocument_;
    bool running_ = false;
    QFutureWatcher<Outcome> watcher_;
};

} // namespace sorvane::ostra
