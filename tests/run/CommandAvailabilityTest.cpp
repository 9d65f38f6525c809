/*
 * Checks when the run command and the Ostra command are available, given a settings record and the
 * files that exist. Running needs just a model path entry in the record. The Ostra command depends
 * on the dimensions: for one by one the results file must exist, otherwise there must be outputs
 * and all their files must exist. The table of cases replaces the disk with a set of paths, and
 * the tests after it use real files or a fixed answer.
 */
#include "run/CommandAvailability.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// The table's cases compare this path with their sets and never open it, so no such file is
// needed.
const QString results = QStringLiteral("/private/Tarnel.txt");

// Builds one entry of the outputs list. The case for a row without a path spells its row out
// instead, as this helper puts the key in even for an empty path.
Row output(const QString& path) {
    return Row{{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("outputPath"), path}};
}

// An absent optional leaves its key out of the record, which differs from a key holding an empty
// string: NewDocument may not run, while EmptyModelPathStillCounts may. The set lists the paths
// reported as existing, and the two flags are the expected answers for the two commands.
struct Case {
    const char* name;
    std::optional<QString> modelPath;
    std::optional<QString> dimensions;
    RowList outputs;
    QSet<QString> existing;
    bool run;
    bool ostra;
};

class CommandAvailabilityTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandAvailabilityTest, FollowsTheRecordAndTheFiles) {
    const Case& c = GetParam();
    SettingsRecord record;
    if (c.modelPath)
        record.setValue(QStringLiteral("modelPath"), *c.modelPath);
    if (c.dimensions)
        record.setValue(QStringLiteral("dimensions"), *c.dimensions);
    record.setValue(QStringLiteral("outputs"), c.outputs);
    // The lambda answers from the case's set in place of the disk. It captures by reference, so it
    // must not be used after this test body ends.
    const CommandAvailability availability(
        record, results, [&](const QString& path) { return c.existing.contains(path); });

    EXPECT_EQ(availability.validateTag(RunSimulationTag), c.run);
    EXPECT_EQ(availability.validateTag(ToOstraTag), c.ostra);
    EXPECT_EQ(availability.validateMenuItem(RunSimulationTag), c.run);
    EXPECT_EQ(availability.validateMenuItem(ToOstraTag), c.ostra);
    // The two methods part ways for tags that belong to neither command: validateTag refuses them,
    // while validateMenuItem leaves such menu items enabled.
    for (int32_t other : {0, 3, -1, 1000}) {
        EXPECT_FALSE(availability.validateTag(other));
        EXPECT_TRUE(availability.validateMenuItem(other));
    }
}

const QString a = QStringLiteral("/out/a"), b = QStringLiteral("/out/b"),
              c3 = QStringLiteral("/out/c");

// The dimensions are compared as numbers, so "{1,1}" and "{ 1.0, 1.00 }" count as one by one, but
// 1.0001 does not and falls through to the outputs. There an empty list refuses, and so does one
// missing file of three, even with the results file present. RowWithoutOutputPath puts the empty
// path in the existing set, so a lookup of it would succeed; the refusal must come from the path
// being absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandAvailabilityTest,
    ::testing::Values(
        Case{"NewDocument", std::nullopt, QStringLiteral("{ 1, 1 }"), {}, {}, false, false},
        Case{"ModelChosen",
             QStringLiteral("/m.quillet"),
             QStringLiteral("{ 1, 1 }"),
             {},
             {},
             true,
             false},
        Case{"EmptyModelPathStillCounts",
             QString(),
             QStringLiteral("{ 1, 1 }"),
             {},
             {},
             true,
             false},
        Case{"OneByOneWithResults",
             QStringLiteral("/m"),
             QStringLiteral("{ 1, 1 }"),
             {},
             {results},
             true,
             true},
        Case{"OneByOneIgnoresOutputs",
             QStringLiteral("/m"),
             QStringLiteral("{ 1, 1 }"),
             {output(a), output(QStringLiteral("/missing"))},
             {results},
             true,
             true},
        Case{"OneByOneWithoutResults",
             QStringLiteral("/m"),
             QStringLiteral("{ 1, 1 }"),
             {output(a)},
             {a},
             true,
             false},
        Case{"OneByOneWrittenTight",
             QStringLiteral("/m"),
             QStringLiteral("{1,1}"),
             {},
             {results},
             true,
             true},
        Case{"OneByOneWrittenAsDecimals",
             QStringLiteral("/m"),
             QStringLiteral("{ 1.0, 1.00 }"),
             {},
             {results},
             true,
             true},
        Case{"OtherPairNoOutputs",
             QStringLiteral("/m"),
             QStringLiteral("{ 2, 1 }"),
             {},
             {results},
             true,
             false},
        Case{"OtherPairOneOfThreeMissing",
             QStringLiteral("/m"),
             QStringLiteral("{ 2, 1 }"),
             {output(a), output(b), output(c3)},
             {a, c3, results},
             true,
             false},
        Case{"OtherPairAllPresent",
             QStringLiteral("/m"),
             QStringLiteral("{ 2, 1 }"),
             {output(a), output(b), output(c3)},
             {a, b, c3},
             true,
             true},
        Case{"RowWithoutOutputPath",
             QStringLiteral("/m"),
             QStringLiteral("{ 2, 3 }"),
             {output(a), Row{{QStringLiteral("name"), QStringLiteral("y")}}},
             {a, QString()},
             true,
             false},
        Case{"NearlyOneByOne",
             QStringLiteral("/m"),
             QStringLiteral("{ 1.0001, 1 }"),
             {},
             {results},
             true,
             false},
        Case{"NoDimensionsUsesOutputs",
             QStringLiteral("/m"),
             std::nullopt,
             {output(a)},
             {a},
             true,
             true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommandAvailabilityFiles, AnswersAfreshAtEveryCallFromTheDisk) {
    QTemporaryDir dir;
    const QString resultsFile = dir.filePath(QStringLiteral("Tarnel.txt"));
    SettingsRecord record;
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 1, 1 }"));
    // Built once, before the file exists and before the later changes to the record. The answers
    // below must follow both, so nothing may be remembered from construction or from an earlier
    // call.
    const CommandAvailability availability(record, resultsFile);

    EXPECT_FALSE(availability.validateTag(RunSimulationTag));
    EXPECT_FALSE(availability.validateTag(ToOstraTag));
    QFile file(resultsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nothing was written, so an empty results file is enough to count as present.
    file.close();
    EXPECT_TRUE(availability.validateTag(ToOstraTag));

    record.setValue(QStringLiteral("modelPath"), QStringLiteral("/m.quillet"));
    EXPECT_TRUE(availability.validateTag(RunSimulationTag));

    // Leaving one by one moves the question from the results file to the outputs. The same file is
    // listed as the sole output, so removing it below must turn the answer back to no.
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 2, 1 }"));
    record.setValue(QStringLiteral("outputs"), RowList{output(resultsFile)});
    EXPECT_TRUE(availability.validateTag(ToOstraTag));
    QFile::remove(resultsFile);
    EXPECT_FALSE(availability.validateTag(ToOstraTag));
}

TEST(CommandAvailabilityFiles, EmptyResultsPathCountsAsMissing) {
    SettingsRecord record;
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 1, 1 }"));
    // The lookup says yes to every path, so the refusal can come just from the results path being
    // empty.
    EXPECT_FALSE(CommandAvailability(record, QString(), [](const QString&) {
                     return true;
                 }).validateTag(ToOstraTag));
}

} // namespace
