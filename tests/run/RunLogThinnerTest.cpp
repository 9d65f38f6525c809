/*
 * Feeds RunLogThinner lines with made-up millisecond times and checks which of them it keeps, so
 * neither a clock nor an engine takes part. The steps of a test go through one thinner in order,
 * since an answer depends on what was kept before. The last test checks how RunControl words a
 * duration.
 */
#include "run/RunLogThinner.h"
#include "run/RunControl.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

TEST(RunLogThinnerTest, KeepsFirstAndLastRunsAndALineASecondAndLeavesProgressToTheBar) {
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
        {"Progress: run 900 of 80000, day 3 of 30, 9 of 20 steps", 2100, false},
        {"Run 901 of 80000", 2200, true},
        {"Run 902 of 80000", 2250, false},
        {"Run 80000 of 80000: /World/Pump/rate = 80000", 2300, true}, // the last run
        {"Wrote 2400000 rows and 4 columns to Tarnel.txt", 2301, true},
        {"Run 12 of 3", 2302, false}, // not the last: its number is not the count
        {"Running out", 2303, true},  // not a run line at all
    };
    // With 1 here, run 1 is kept at 5 ms and run 2 at 6 ms is not.
    RunLogThinner thinner(1);
    int leftOut = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        const QString line = QString::fromLatin1(step.line);
        EXPECT_EQ(thinner.keep(line, step.ms), step.kept);
        // The condition takes in the whole `||`: a kept line or a progress line adds 0, another
        // dropped line adds 1. Runs 2, 4, 902 and "12 of 3" make 4.
        leftOut += step.kept || line.startsWith("Progress: ") ? 0 : 1;
    }
    EXPECT_EQ(thinner.leftOut(), uint64_t(leftOut));
}

TEST(RunLogThinnerTest, ASmallSweepShowsEachOfItsRuns) {
    RunLogThinner thinner;
    for (int run = 1; run <= 20; ++run)
        EXPECT_TRUE(thinner.keep(QStringLiteral("Run %1 of 3000").arg(run), run)) << run;
    // One millisecond after run 20, so the opening allowance is used up and the second has not
    // passed.
    EXPECT_FALSE(thinner.keep(QStringLiteral("Run 21 of 3000"), 21));
    EXPECT_TRUE(thinner.keep(QStringLiteral("Run 3000 of 3000"), 22));
}

TEST(RunTimesTest, TheBarSaysLongTimesInMinutesAndHours) {
    // 59949 ms still reads in seconds, 60000 in minutes, 3600000 in hours. 12030000 ms is 3 h 20
    // min 30 s, and the 30 s are dropped.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0.0 s"},           {4049, "4.0 s"},          {59949, "59.9 s"},
        {60000, "1 min 0 s"},   {725400, "12 min 5 s"},   {3599400, "59 min 59 s"},
        {3600000, "1 h 0 min"}, {12030000, "3 h 20 min"},
    };
    for (const auto& [ms, said] : cases)
        EXPECT_EQ(RunControl::durationText(ms), QString::fromLatin1(said)) << ms;
}

} // namespace
