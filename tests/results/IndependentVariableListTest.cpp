/*
 * Checks how document settings are turned into the list of independent variables that a results
 * table is laid out by. The tests start from the settings of a new document, override a few
 * entries and call constructIndependentVariables, which gives either a list or an error sentence.
 * Steppers come first in table order and the day last; the day changes fastest, and a variable's
 * stride is the product of the value counts after it. The later tests cover refused settings, the
 * bound set by memory, and runs with no reports.
 */
#include "results/IndependentVariableList.h"

#include "document/SettingsRecord.h"
#include "document/SimulationSettings.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace sorvane;

namespace {

// Starting from a complete set of defaults means that a refusal can be put down to the entry a
// test has changed.
QVariantMap defaults() {
    SimulationSettings settings;
    settings.setUpNewDocument();
    return settings.theDictionary()->values();
}

// The numbers are passed as text, so reading them is part of what the tests cover.
Row stepper(const QString& path, const QString& start, const QString& stop, const QString& step) {
    return Row{{"portPath", path}, {"start", start}, {"stop", stop}, {"step", step}};
}

// An ASSERT would not compile in a function that returns a value, so a failure is recorded with
// EXPECT and an empty list is handed back.
IndependentVariableList build(const QVariantMap& settings) {
    QString error;
    const auto list = constructIndependentVariables(settings, &error);
    EXPECT_TRUE(list) << error.toStdString();
    return list ? *list : IndependentVariableList{};
}

} // namespace

TEST(IndependentVariables, DefaultSettingsGiveTheDayAloneWithHundredRows) {
    const QVariantMap settings = defaults();
    // The counts below rest on this default, so the test stops here if it changes.
    ASSERT_EQ(recordNumber(settings.value("runLength")), 100.0f);
    const IndependentVariableList list = build(settings);
    ASSERT_EQ(list.variables.size(), 1u);
    const IndependentVariable& day = list.variables[0];
    EXPECT_EQ(day.name(), QStringLiteral("day"));
    EXPECT_EQ(day.start(), 1.0f);
    EXPECT_EQ(day.stop(), 100.0f);
    EXPECT_EQ(day.step(), 1.0f);
    // The start plus half the run length, 1 + 100 / 2 = 51, and not the midpoint 50.5 of start and
    // stop.
    EXPECT_EQ(day.constant(), 51.0f);
    EXPECT_EQ(day.stride(), 1u);
    EXPECT_EQ(day.stridesPerCycle(), 100u);
    EXPECT_EQ(day.function(), 0u);
    EXPECT_EQ(day.userOrder(), 0u);
    EXPECT_EQ(list.nRowsOfData, 100u);
}

TEST(IndependentVariables, DayFollowsReportStepRunLengthAndStartDay) {
    QVariantMap settings = defaults();
    settings["reportStep"] = "3";
    IndependentVariableList list = build(settings);
    // The report step counts simulation steps, ten to a day by default: 3 steps are 0.3 of a day,
    // and 100 days hold 1000 / 3 = 333 whole reports.
    EXPECT_EQ(list.variables[0].step(), 3.0f / 10.0f);
    EXPECT_EQ(list.variables[0].stridesPerCycle(), 333u);
    EXPECT_EQ(list.nRowsOfData, 333u);

    // A run of one day: the day's range is its start alone.
    settings = defaults();
    settings["runLength"] = "1";
    // Ten steps make one day, so the single day of this run gives exactly one report.
    settings["reportStep"] = "10";
    list = build(settings);
    EXPECT_EQ(list.variables[0].stop(), list.variables[0].start());
    EXPECT_EQ(list.variables[0].constant(), list.variables[0].start() + 0.5f);
    EXPECT_EQ(list.variables[0].stridesPerCycle(), 1u);

    // The day of the year is that of the date in UTC: 00:30 on 1 March at +01:00 is still
    // 28 February.
    settings = defaults();
    // One hour east of UTC, this is 23:30 on 28 February, day 31 + 28 = 59.
    settings["startDay"] = QDateTime(QDate(2001, 3, 1), QTime(0, 30), QTimeZone(3600));
    EXPECT_EQ(build(settings).variables[0].start(), 59.0f);
    settings["startDay"] = "2004-12-31 12:00:00 +0000"; // as text, in a leap year
    EXPECT_EQ(build(settings).variables[0].start(), 366.0f);
}

TEST(IndependentVariables, StepperCountsInSinglePrecision) {
    struct Case {
        const char *start, *stop, *step;
        uint32_t count;
    };
    // As floats, 0.9 / 0.3 comes out just below 3, so that stepper has the three values 0, 0.3 and
    // 0.6; in double precision the quotient would reach 3 and the count would be 4. From 0 to 1 by
    // 0.3 the last value is 0.9, since the stop need not be hit.
    const Case cases[] = {
        {"0", "1", "0.25", 5}, {"0", "1", "0.3", 4},  {"0", "0.9", "0.3", 3},
        {"2", "2", "1", 1},    {"-1", "1", "0.5", 5},
    };
    for (const auto& c : cases) {
        QVariantMap settings = defaults();
        settings["steppers"] = RowList{stepper("/W/x", c.start, c.stop, c.step)};
        const IndependentVariableList list = build(settings);
        ASSERT_EQ(list.variables.size(), 2u);
        const IndependentVariable& v = list.variables[0];
        EXPECT_EQ(v.stridesPerCycle(), c.count) << c.start << " " << c.stop << " " << c.step;
        EXPECT_EQ(v.name(), QStringLiteral("/W/x"));
        // A stepper is held at the midpoint of its range, unlike the day, which takes its start
        // plus half the run length.
        EXPECT_EQ(v.constant(), (v.start() + v.stop()) * 0.5f);
        // One step of the stepper passes over a whole run of 100 day rows.
        EXPECT_EQ(v.stride(), 100u);
        EXPECT_EQ(list.nRowsOfData, 100u * c.count);
    }
}

TEST(IndependentVariables, StridesFollowTableOrderWithTheDayLast) {
    QVariantMap settings = defaults();
    settings["runLength"] = "4";
    // A has 3 values, B has 2 and the day has 4. The strides are therefore 2 * 4 = 8, 4 and 1, and
    // the table has 3 * 2 * 4 = 24 rows.
    settings["steppers"] = RowList{stepper("/W/A", "0", "2", "1"), stepper("/W/B", "0", "1", "1")};
    const IndependentVariableList list = build(settings);
    ASSERT_EQ(list.variables.size(), 3u);
    EXPECT_EQ(list.variables[0].name(), QStringLiteral("/W/A"));
    EXPECT_EQ(list.variables[1].name(), QStringLiteral("/W/B"));
    EXPECT_EQ(list.variables[2].name(), QStringLiteral("day"));
    EXPECT_EQ(list.variables[0].stride(), 8u);
    EXPECT_EQ(list.variables[1].stride(), 4u);
    EXPECT_EQ(list.variables[2].stride(), 1u);
    EXPECT_EQ(list.nRowsOfData, 24u);
    // Every row is the sum of its value indices times the strides.
    for (uint32_t r = 0; r < list.nRowsOfData; ++r) {
        std::vector<uint32_t> indices;
        for (const auto& v : list.variables)
            indices.push_back(v.valueIndex(r));
        EXPECT_EQ(list.rowOf(indices), r);
    }
    // Row 23 is 2 * 8 + 1 * 4 + 3, the last value of each variable, and row 5 is 0 * 8 + 1 * 4 +
    // 1.
    EXPECT_EQ(list.variables[0].valueIndex(23), 2u);
    EXPECT_EQ(list.variables[1].valueIndex(5), 1u);
    EXPECT_EQ(list.variables[0].value(2), 2.0f);
}

TEST(IndependentVariables, AcceptsTheSettingsRecordItself) {
    SimulationSettings settings;
    settings.setUpNewDocument();
    // This call passes the record itself instead of a map of its values, and leaves out the error
    // argument.
    const auto list = constructIndependentVariables(*settings.theDictionary());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nRowsOfData, 100u);
}

TEST(IndependentVariables, MeaninglessSettingsGiveOneErrorNamingTheSetting) {
    struct Case {
        const char* what;
        QVariantMap changes;
        RowList steppers;
        // A part of the error text that must be present: the setting's label as the user sees it,
        // or the port path when a stepper's size is the trouble.
        const char* named;
    };
    // 1e39 is beyond the largest float, about 3.4e38, and so counts as infinite. In the last case
    // two steppers of 100000 values and 100 days would make 10^12 rows, while a 32-bit row count
    // ends at 4294967295; the error names the first stepper.
    const std::vector<Case> cases = {
        {"report step 0", {{"reportStep", "0"}}, {}, "Report step"},
        {"report step negative", {{"reportStep", "-10"}}, {}, "Report step"},
        {"report step not a number", {{"reportStep", "often"}}, {}, "Report step"},
        {"report step not whole", {{"reportStep", "1.5"}}, {}, "Report step"},
        {"steps per day 0", {{"stepsPerDay", "0"}}, {}, "Steps per day"},
        {"run length with no number", {{"runLength", "abc"}}, {}, "Run length"},
        {"run length hexadecimal", {{"runLength", "0x10"}}, {}, "Run length"},
        {"steps per day nan", {{"stepsPerDay", "nan"}}, {}, "Steps per day"},
        {"report step inf", {{"reportStep", "inf"}}, {}, "Report step"},
        {"stepper stop with no number", {}, {stepper("/W/x", "0", "many", "1")}, "Stop"},
        {"run length negative", {{"runLength", "-5"}}, {}, "Run length"},
        {"run length infinite", {{"runLength", "1e39"}}, {}, "Run length"},
        {"run length empty", {{"runLength", ""}}, {}, "Run length"},
        {"too many reports", {{"reportStep", "1e-30"}}, {}, "Report step"},
        {"no start day", {{"startDay", "yesterday"}}, {}, "Start day"},
        {"start day past 9999",
         {{"startDay", QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)}},
         {},
         "Start day"},
        {"stepper step 0", {}, {stepper("/W/x", "0", "1", "0")}, "Step"},
        {"stepper step negative", {}, {stepper("/W/x", "0", "1", "-1")}, "Step"},
        {"stepper stop below start", {}, {stepper("/W/x", "1", "0", "1")}, "Stop"},
        {"stepper start infinite", {}, {stepper("/W/x", "-1e39", "0", "1")}, "Start"},
        {"stepper start empty", {}, {stepper("/W/x", "", "0", "1")}, "Start"},
        {"stepper without port", {}, {stepper("", "0", "1", "1")}, "Port"},
        {"stepper count past 32 bits", {}, {stepper("/W/x", "0", "1e30", "1")}, "/W/x"},
        {"rows past 32 bits",
         {},
         {stepper("/W/a", "0", "99999", "1"), stepper("/W/b", "0", "99999", "1")},
         "/W/a"},
    };
    for (const auto& c : cases) {
        QVariantMap settings = defaults();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            settings[it.key()] = it.value();
        // Assigned in each case, so a case without steppers runs with an empty table.
        settings["steppers"] = c.steppers;
        QString error;
        EXPECT_FALSE(constructIndependentVariables(settings, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.named)))
            << c.what << ": " << error.toStdString();
        // One sentence in the user's words: no record keys, one full stop at the end.
        EXPECT_TRUE(error.endsWith(QLatin1Char('.')) && !error.endsWith(QStringLiteral("..")))
            << error.toStdString();
        for (const char* key : {"runLength", "reportStep", "stepsPerDay", "startDay"})
            EXPECT_FALSE(error.contains(QLatin1String(key))) << error.toStdString();
    }
}

// The row bound follows the memory of the machine: the same billion rows are refused where four
// bytes a row do not fit, naming the size needed and the size there is, and built where they do.
TEST(IndependentVariables, RowsBeyondWhatTheMachineHoldsAreRefusedWithTheSizes) {
    QVariantMap settings = defaults();
    settings["steppers"] =
        RowList{stepper("/W/a", "0", "999", "1"), stepper("/W/b", "0", "9999", "1")};
    QString error;
    // The limit is passed in, so the outcome does not depend on the machine running the test.
    // Sizes are given in decimal units: 2^30 bytes read as 1.1 GB, and 10^9 rows of four bytes as
    // 4.0 GB.
    EXPECT_FALSE(constructIndependentVariables(settings, MemoryLimits(uint64_t(1) << 30), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("1000000000 rows"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("4.0 GB"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("1.1 GB"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("/W/a"))) << error.toStdString();

    const auto list = constructIndependentVariables(settings, MemoryLimits(uint64_t(8) << 30));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nRowsOfData, 1000000000u);
}

// A report step longer than the run gives a run of no report rows; a run length of 0 is one day.
TEST(IndependentVariables, AnEmptyRunAndARunOfLength0AreRunsAsWell) {
    QVariantMap settings = defaults();
    settings["runLength"] = "1";
    // Twenty steps are two days, longer than the one-day run, so no report falls due. The
    // stepper's two values times zero reports leave a table of zero rows, which is a valid result
    // and not an error.
    settings["reportStep"] = "20";
    settings["steppers"] = RowList{stepper("/W/x", "0", "1", "1")};
    const IndependentVariableList empty = build(settings);
    EXPECT_EQ(empty.variables.back().stridesPerCycle(), 0u);
    EXPECT_EQ(empty.nRowsOfData, 0u);
    // As long as the run is still one report.
    settings["reportStep"] = "10";
    EXPECT_EQ(build(settings).variables.back().stridesPerCycle(), 1u);

    // The report step of 10 set above still holds, so the run counted as one day gives one report.
    settings["runLength"] = "0";
    settings["steppers"] = RowList{};
    const IndependentVariable day = build(settings).variables.back();
    EXPECT_EQ(day.stop(), day.start());
    EXPECT_EQ(day.constant(), day.start() + 0.5f);
    EXPECT_EQ(day.stridesPerCycle(), 1u);
}
