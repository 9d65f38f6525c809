#include "common/ParallelChunks.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sorvane {

namespace {

// Shared with the pool's tasks, which may start only after the caller has returned: such a task
// finds no chunk left and touches nothing but this.
struct ChunkQueue {
    std::atomic<size_t> next{0};
    size_t chunks = 0;
    const std::function<void(size_t, size_t)>* work = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;

    // Runs chunks until none is left; the caller's work stays alive while a claimed chunk runs,
    // because the caller waits for every chunk.
    void drain(size_t worker) {
        size_t ran = 0;
        for (size_t chunk = next++; chunk < chunks; chunk = next++) {
            (*work)(chunk, worker);
            ++ran;
        }
        if (ran == 0)
            return;
        const std::lock_guard lock(mutex);
        done += ran;
        if (done == chunks)
            finished.notify_all();
    }
};

} // namespace

void runChunks(size_t chunks, size_t workers, const std::function<void(size_t, size_t)>& work) {
    if (chunks == 0)
        return;
    if (workers < 2 || chunks == 1) {
        for (size_t chunk = 0; chunk < chunks; ++chunk)
            work(chunk, 0);
        return;
    }
    auto queue = std::make_shared<ChunkQueue>();
    queue->chunks = chunks;
    queue->work = &work;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (size_t worker = 1; worker < std::min(workers, chunks); ++worker) {
        if (!pool->tryStart([queue, worker] { queue->drain(worker); }))
            break;
    }
    queue->drain(0);
    std::unique_lock lock(queue->mutex);
    queue->finished.wait(lock, [&] { return queue->done == queue->chunks; });
}

size_t chunkWorkers(size_t chunks) {
    return std::clamp<size_t>(size_t(std::max(QThread::idealThreadCount(), 1)), 1,
                              std::max<size_t>(chunks, 1));
}

} // namespace sorvane
