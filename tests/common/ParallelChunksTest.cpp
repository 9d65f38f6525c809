/*
 * Checks that work split into numbered chunks is run completely by a limited set of workers. The
 * callbacks record what happens in atomics, since they may run on several threads, and the test
 * thread reads the totals after runChunks has returned.
 */
#include "common/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace sorvane;

namespace {

struct ChunkCase {
    size_t chunks;
    size_t workers;
};

class RunChunks : public ::testing::TestWithParam<ChunkCase> {};

// Every chunk runs exactly once, and no worker number is in use on two threads at once, so that
// scratch storage kept per worker is never shared.
TEST_P(RunChunks, RunsEveryChunkOnceAndEachWorkerOnOneThreadAtATime) {
    const ChunkCase c = GetParam();
    std::vector<std::atomic<int>> runs(c.chunks);
    // At least one slot, matching the bound that the callback checks worker numbers against.
    const auto busy = std::make_unique<std::atomic<bool>[]>(std::max<size_t>(c.workers, 1));
    std::atomic<int> sharedWorkers{0}, badWorkers{0};
    runChunks(c.chunks, c.workers, [&](size_t chunk, size_t worker) {
        // Leaves before indexing `busy` out of range.
        if (worker >= std::max<size_t>(c.workers, 1)) {
            ++badWorkers;
            return;
        }
        // exchange returns the earlier value, so true means another callback is still running
        // under this worker number.
        if (busy[worker].exchange(true))
            ++sharedWorkers;
        ++runs[chunk];
        // Gives other threads a chance to run while the flag is set, which makes an overlap easier
        // to catch.
        std::this_thread::yield();
        busy[worker] = false;
    });
    for (size_t chunk = 0; chunk < c.chunks; ++chunk)
        EXPECT_EQ(runs[chunk].load(), 1) << "chunk " << chunk;
    EXPECT_EQ(badWorkers.load(), 0);
    EXPECT_EQ(sharedWorkers.load(), 0);
}

// Includes no chunks at all, a single worker, and more workers than chunks.
INSTANTIATE_TEST_SUITE_P(Shares, RunChunks,
                         ::testing::Values(ChunkCase{0, 4}, ChunkCase{1, 4}, ChunkCase{7, 1},
                                           ChunkCase{3, 8}, ChunkCase{1000, 4},
                                           ChunkCase{5000, 64}));

TEST(RunChunks, ReturnsOnlyWhenTheLastChunkHasFinished) {
    std::atomic<int> finished{0};
    runChunks(16, 4, [&](size_t chunk, size_t) {
        // Chunks 3, 7, 11 and 15 are slow, the last one among them, so returning early would leave
        // the count below 16.
        if (chunk % 4 == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
    });
    EXPECT_EQ(finished.load(), 16);
}

TEST(ChunkWorkers, NeverMoreThanChunksOrLessThanOne) {
    EXPECT_EQ(chunkWorkers(0), 1u);
    EXPECT_EQ(chunkWorkers(1), 1u);
    EXPECT_LE(chunkWorkers(1000), 1000u);
    EXPECT_GE(chunkWorkers(1000), 1u);
}

} // namespace
