// The engine's pieces called directly: lookup tables, the evaluation order and the hand-over of
// a sweep's lines.
#include "engine/EngineError.h"
#include "engine/EvaluationOrder.h"
#include "engine/LookupTable.h"
#include "engine/RunHandOver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace sorvane {
namespace {

TEST(LookupTable, InterpolatesLinearlyAndHoldsTheEnds) {
    const LookupTable table = LookupTable::fromText(QStringLiteral(" 1 10\n3 30 ; 4,0 "), "T");
    ASSERT_EQ(table.size(), 3u);
    const std::pair<double, double> cases[] = {{-5, 10}, {1, 10},   {2, 20}, {2.5, 25},
                                               {3, 30},  {3.5, 15}, {4, 0},  {1e9, 0}};
    for (const auto& [x, y] : cases)
        EXPECT_DOUBLE_EQ(table.valueAt(x), y) << x;
}

TEST(LookupTable, OnePointIsAConstant) {
    const LookupTable table = LookupTable::fromText(QStringLiteral("2 7"), "T");
    EXPECT_EQ(table.valueAt(-1), 7);
    EXPECT_EQ(table.valueAt(9), 7);
}

TEST(LookupTable, RefusesTablesItCannotInterpolate) {
    for (const char* text : {"", "1 2 3", "1 2 1 3", "2 0 1 0", "1 x", "1 nan"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(LookupTable::fromText(QString::fromLatin1(text), "T"), EngineError);
    }
}

TEST(EvaluationOrder, PutsEveryComponentAfterWhatItReadsAndKeepsModelOrderOtherwise) {
    // 0 reads 2, 1 reads nothing, 2 reads 1, 3 reads nothing.
    const auto order = EvaluationOrder::sort({{2}, {}, {1}, {}}, {"a", "b", "c", "d"});
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0, 3}));
}

TEST(EvaluationOrder, NamesTheComponentsOfACycleInTheDirectionValuesFlow) {
    // 0 is free; 1 reads 3, 3 reads 2, 2 reads 1.
    try {
        EvaluationOrder::sort({{}, {3, 0}, {1}, {2}}, {"free", "p", "q", "r"});
        FAIL() << "no cycle found";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("p -> q -> r -> p"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("free")));
    }
    EXPECT_THROW(EvaluationOrder::sort({{0}}, {"self"}), EngineError);
}

RunText lines(const char* text) {
    RunText chunk;
    chunk.results = text;
    return chunk;
}

// Lines handed over without being written (as the thread that talks to other processes does)
// are written in run order all the same, by the next worker that writes or by the thread that
// waits for the end, and never by the thread that handed them over.
TEST(RunHandOver, LinesKeptForOthersAreWrittenInRunOrderByAnotherThread) {
    QByteArray written;
    std::vector<std::thread::id> writers;
    std::vector<uint32_t> finished;
    RunHandOver handOver(8, 4,
                         {[&](uint32_t, const RunText& chunk) {
                              written += chunk.results;
                              writers.push_back(std::this_thread::get_id());
                          },
                          [&](uint32_t run) { finished.push_back(run); }});
    std::thread::id keeper;
    std::thread partner([&] {
        keeper = std::this_thread::get_id();
        // Runs 0 and 2 from elsewhere, the head first in two chunks, then a later one.
        RunText text = lines("0a ");
        EXPECT_TRUE(handOver.deliver(0, text, false, RunHandOver::otherProcesses, false));
        text = lines("0b ");
        EXPECT_TRUE(handOver.deliver(0, text, true, RunHandOver::otherProcesses, false));
        text = lines("2 ");
        EXPECT_TRUE(handOver.deliver(2, text, true, RunHandOver::otherProcesses, false));
    });
    partner.join();
    // A worker's run behind them: it writes run 1 and the kept run 2 after it.
    RunText text = lines("1 ");
    EXPECT_TRUE(handOver.deliver(1, text, true, 0));
    text = lines("3 ");
    EXPECT_TRUE(handOver.deliver(3, text, true, RunHandOver::otherProcesses, false));
    EXPECT_EQ(handOver.wait(), RunHandOver::End::Written);
    EXPECT_EQ(written, "0a 0b 1 2 3 ");
    EXPECT_EQ(finished, (std::vector<uint32_t>{0, 1, 2, 3}));
    for (const std::thread::id writer : writers)
        EXPECT_NE(writer, keeper);
}

} // namespace
} // namespace sorvane
