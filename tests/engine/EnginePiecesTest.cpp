// The engine's pieces called directly: lookup tables and the evaluation order.
#include "engine/EngineError.h"
#include "engine/EvaluationOrder.h"
#include "engine/LookupTable.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// Three separators are mixed in one text: spaces, a newline and " ; " or a comma.
TEST(LookupTable, InterpolatesLinearlyAndHoldsTheEnds) {
    const LookupTable table = LookupTable::fromText(QStringLiteral(" 1 10\n3 30 ; 4,0 "), "T");
    ASSERT_EQ(table.size(), 3u);
    // Inside the table the value is linear between neighbours: 3.5 lies halfway from (3, 30) to
    // (4, 0) and gives 15. Outside it the end values hold, so -5 gives 10 and 1e9 gives 0.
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
    // In turn: no points, an odd count of numbers, a repeated x, a falling x, a word, and a value
    // that is not finite.
    for (const char* text : {"", "1 2 3", "1 2 1 3", "2 0 1 0", "1 x", "1 nan"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(LookupTable::fromText(QString::fromLatin1(text), "T"), EngineError);
    }
}

TEST(EvaluationOrder, PutsEveryComponentAfterWhatItReadsAndKeepsModelOrderOtherwise) {
    // 0 reads 2, 1 reads nothing, 2 reads 1, 3 reads nothing.
    const auto order = EvaluationOrder::sort({{2}, {}, {1}, {}}, {"a", "b", "c", "d"});
    // 1 and 3 are both free at the start. Taking 1 frees 2, and 2 frees 0, so 3 comes last
    // although it reads nothing: the lowest ready index goes first.
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0, 3}));
}

TEST(EvaluationOrder, NamesTheComponentsOfACycleInTheDirectionValuesFlow) {
    // 0 is free; 1 reads 3, 3 reads 2, 2 reads 1.
    try {
        // p also reads "free", which lies on no cycle, so the message must leave it out.
        EvaluationOrder::sort({{}, {3, 0}, {1}, {2}}, {"free", "p", "q", "r"});
        FAIL() << "no cycle found";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("p -> q -> r -> p"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("free")));
    }
    // A component that reads itself is a cycle of one.
    EXPECT_THROW(EvaluationOrder::sort({{0}}, {"self"}), EngineError);
}

} // namespace
} // namespace sorvane
