#include "run/RunLogThinner.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

TEST(RunLogThinnerTest, KeepsFirstAndLastRunsAndALineASecond) {
    struct Step {
        const char* line;
        qint64 ms;
        bool kept;
    };
    const Step steps[] = {
        {"Read run.sorvane and the model m.xml: 1 components", 0, true},
        {"Run 1 of 80000: /World/Pump/rate = 1", 5, true},
        {"Run 2 of 80000: /World/Pump/rate = 2", 6, false},
        {"Progress: run 2 of 80000, day 3 of 30, 33 of 2400000 rows", 300, false},
        {"Tarnel: note: the weather file ends early", 400, true}, // other lines always
        {"Run 3 of 80000: /World/Pump/rate = 3", 1005, true},     // a second on
        {"Run 4 of 80000: /World/Pump/rate = 4", 1500, false},
        {"Progress: run 900 of 80000, day 3 of 30, 9 of 20 steps", 2100, true},
        {"Run 901 of 80000", 2200, false},
        {"Run 80000 of 80000: /World/Pump/rate = 80000", 2300, true}, // the last run
        {"Wrote 2400000 rows and 4 columns to Tarnel.txt", 2301, true},
        {"Run 12 of 3", 2302, false}, // not the last: its number is not the count
        {"Running out", 2303, true},  // not a run line at all
    };
    RunLogThinner thinner;
    int leftOut = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(thinner.keep(QString::fromLatin1(step.line), step.ms), step.kept);
        leftOut += step.kept ? 0 : 1;
    }
    EXPECT_EQ(thinner.leftOut(), uint64_t(leftOut));
}

} // namespace
