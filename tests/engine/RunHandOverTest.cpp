// The hand-over of a sweep's whole runs, driven by hand through the orders of events that a
// busy machine brings about only now and then.
#include "engine/RunHandOver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sorvane::test {
namespace {

// One line naming the run: a copy written twice shows as a repeated line.
RunText linesOf(uint32_t run) {
    RunText text;
    text.results = QByteArray::number(run) + '\n';
    text.rowsInRun = 1;
    return text;
}

// What the files are given, in the order they are given it.
struct Files {
    QByteArray lines;
    std::vector<uint32_t> finished;

    RunHandOver::Writing writing() {
        return {[this](uint32_t, const RunText& chunk) { lines += chunk.results; },
                [this](uint32_t run) { finished.push_back(run); }};
    }
};

bool deliverWhole(RunHandOver& handOver, uint32_t run, uint32_t worker) {
    RunText text = linesOf(run);
    return handOver.deliver(run, text, true, worker);
}

TEST(RunHandOver, ARunHandedOverWholeTakesNoSecondCopyFromTheSameWorker) {
    Files files;
    RunHandOver handOver(4, 2, files.writing());
    ASSERT_EQ(handOver.claim(), 0u);
    ASSERT_EQ(handOver.claim(), 1u);
    // Run 1 waits behind run 0; its worker does it once more before it is written.
    EXPECT_TRUE(deliverWhole(handOver, 1, 5));
    RunText again = linesOf(1);
    EXPECT_FALSE(handOver.deliver(1, again, true, 5));
    EXPECT_EQ(again.results, QByteArray("1\n")); // nothing taken
    EXPECT_TRUE(deliverWhole(handOver, 0, 2));
    EXPECT_EQ(handOver.wait(), RunHandOver::End::Written);
    EXPECT_EQ(files.lines, QByteArray("0\n1\n"));
    EXPECT_EQ(files.finished, (std::vector<uint32_t>{0, 1}));
}

// A worker holding run 2 finds the window full; before it asks for a run to do again, run 0 is
// written and run 1, still in progress, is taken as a backup by a worker with no run left. The
// run first in line for doing again is then the worker's own, which it would do twice.
TEST(RunHandOver, AWorkerWaitingForItsOwnRunIsNotGivenItToDoAgain) {
    Files files;
    RunHandOver handOver(2, 3, files.writing());
    ASSERT_EQ(handOver.claim(), 0u);
    ASSERT_EQ(handOver.claim(), 1u);
    ASSERT_EQ(handOver.claim(), 2u);
    EXPECT_EQ(handOver.turn(2), RunHandOver::Turn::Later);
    EXPECT_TRUE(deliverWhole(handOver, 0, 0));
    EXPECT_EQ(handOver.claimBackup(), std::optional<uint32_t>(1));

    EXPECT_EQ(handOver.claimBackup(2), std::nullopt);
    EXPECT_EQ(handOver.turn(2), RunHandOver::Turn::Now);
    // A worker with no run of its own may still do run 2 again.
    EXPECT_EQ(handOver.claimBackup(), std::optional<uint32_t>(2));

    EXPECT_TRUE(deliverWhole(handOver, 2, 2));
    EXPECT_FALSE(deliverWhole(handOver, 2, 4));
    EXPECT_TRUE(deliverWhole(handOver, 1, 3));
    EXPECT_FALSE(deliverWhole(handOver, 1, 1));
    EXPECT_EQ(handOver.wait(), RunHandOver::End::Written);
    EXPECT_EQ(files.lines, QByteArray("0\n1\n2\n"));
    EXPECT_EQ(files.finished, (std::vector<uint32_t>{0, 1, 2}));
}

} // namespace
} // namespace sorvane::test
