// The results reader refuses, before it allocates, results that need more memory than the machine
// has, in the words the engine uses for the same run.
#include "common/MemoryLimits.h"
#include "results/ResultsFileReader.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

QByteArray rowsOfOneValue(int rows) {
    QByteArray bytes = "row\tday\tflow\n";
    for (int r = 0; r < rows; ++r)
        bytes += QByteArray::number(r) + " " + QByteArray::number(r) + " " +
                 QByteArray::number(r * 2) + "\n";
    return bytes;
}

} // namespace

TEST(ResultsLimits, ReadsUpToWhatTheMemoryHoldsAndRefusesOneValueMoreWithBothSizes) {
    ResultsFixture fixture;
    const ResultsFileReader reader(fixture.write(rowsOfOneValue(101)));
    ResultsFileReader::Options options;
    options.usableBytes = 400;
    QString error;
    const auto data = reader.getSimulationData(2, 100, 1, options, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->values.back(), 198.0f);

    EXPECT_FALSE(reader.getSimulationData(2, 101, 1, options, &error));
    EXPECT_EQ(error, *MemoryLimits(400).refuseResults(101, 1));
    EXPECT_TRUE(error.contains(QStringLiteral("404 bytes of memory, more than the 400 bytes")))
        << error.toStdString();
}

// Far more values than any machine holds are refused from the counts alone: nothing is allocated.
TEST(ResultsLimits, ThisMachineRefusesResultsLargerThanItsMemoryBeforeAllocating) {
    ResultsFixture fixture;
    const ResultsFileReader reader(fixture.write(rowsOfOneValue(3)));
    QString error;
    EXPECT_FALSE(reader.getSimulationData(2, UINT32_MAX, 4096, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The results of this run hold 17592186040320 "
                                                "values (4294967295 rows of 4096), which need "
                                                "70.4 TB of memory, more than the ")))
        << error.toStdString();
}
