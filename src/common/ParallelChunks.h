#pragma once

#include <cstddef>
#include <functional>

namespace sorvane {

// Runs work(chunk, worker) once for every chunk 0 ... chunks - 1 and returns when all are done.
// The calling thread takes part, and threads of Qt's global pool join it where they are free at
// once (none is waited for), so at most `workers` run at the same time; each worker number
// 0 ... workers - 1 belongs to one thread at a time, so scratch storage kept per worker needs no
// lock. `work` must not throw.
void runChunks(size_t chunks, size_t workers, const std::function<void(size_t, size_t)>& work);

// How many threads are worth using for `chunks` chunks: no more than there are chunks or
// processors this process may run on.
size_t chunkWorkers(size_t chunks);

} // namespace sorvane
