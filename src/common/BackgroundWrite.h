#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace sorvane {

// One file written on a worker thread, so that the thread that asked for it (a window's) goes
// on answering while a large file is written. One write at a time: another is refused while one
// goes on. The job must hold everything it reads, since what it was made from may change on the
// asking thread meanwhile.
class BackgroundWrite : public QObject {
    Q_OBJECT
public:
    // Writes a file; false, with a reason, when it was not written.
    using Job = std::function<bool(QString* error)>;

    explicit BackgroundWrite(QObject* parent = nullptr);
    // Waits for a write going on: a file is written whole or not at all.
    ~BackgroundWrite() override;

    // Starts `job`, which writes `path`; false, with a reason, while another write goes on.
    bool start(const QString& path, Job job, QString* error = nullptr);
    bool busy() const { return thread_ != nullptr; }
    // The file being written; empty when none is.
    const QString& path() const { return path_; }

signals:
    void started(const QString& path);
    // On the asking thread, once the job has returned.
    void finished(const QString& path, bool written, const QString& error);

private:
    struct Outcome {
        bool written = false;
        QString error;
    };
    void jobEnded();

    std::unique_ptr<QThread> thread_;
    std::shared_ptr<Outcome> outcome_;
    QString path_;
};

} // namespace sorvane
