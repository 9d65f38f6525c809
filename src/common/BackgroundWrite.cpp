/*
 * Runs one write job at a time on a worker thread and reports its end on the object's own thread.
 * start shares an Outcome with the worker; jobEnded reads it once the thread is done. The object
 * stays busy until jobEnded has run, even if the job has already returned.
 */
#include "common/BackgroundWrite.h"

#include <QThread>

#include <exception>

namespace sorvane {

BackgroundWrite::BackgroundWrite(QObject* parent) : QObject(parent) {}

BackgroundWrite::~BackgroundWrite() {
    // A QThread must not be destroyed while it runs.
    if (thread_)
        thread_->wait();
}

bool BackgroundWrite::start(const QString& path, Job job, QString* error) {
    if (busy()) {
        if (error)
            *error = tr("“%1” is still being written; wait until it is done.").arg(path_);
        return false;
    }
    auto outcome = std::make_shared<Outcome>();
    // Nothing may escape the worker thread: a failure becomes the write's reason.
    thread_.reset(QThread::create([job = std::move(job), outcome] {
        try {
            outcome->written = job(&outcome->error);
        } catch (const std::exception& failure) {
            outcome->written = false;
            outcome->error = QString::fromLocal8Bit(failure.what());
        } catch (...) {
            outcome->written = false;
            outcome->error = tr("the write failed");
        }
    }));
    outcome_ = std::move(outcome);
    path_ = path;
    // Queued, because the signal comes from the worker thread.
    connect(thread_.get(), &QThread::finished, this, &BackgroundWrite::jobEnded,
            Qt::QueuedConnection);
    thread_->start();
    emit started(path_);
    return true;
}

void BackgroundWrite::jobEnded() {
    if (!thread_)
        return;
    // QThread emits its finished signal shortly before the thread really ends.
    thread_->wait();
    thread_.reset();
    const std::shared_ptr<Outcome> outcome = std::move(outcome_);
    const QString path = std::exchange(path_, QString());
    // The state is cleared by now, so a slot may start the next write.
    emit finished(path, outcome->written, outcome->error);
}

} // namespace sorvane
