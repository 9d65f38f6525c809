// The engine refuses a run whose results the window could not hold before it takes a step, in the
// words the window's reader uses for the same results, and leaves no results file.
#include "EngineTestSupport.h"

#include "common/MemoryLimits.h"
#include "document/SimulationFile.h"
#include "results/IndependentVariableList.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvane::test {
namespace {

constexpr int outputs = 64;

ModelText wideModel() {
    std::vector<Attrs> recordedOutputs;
    for (int k = 0; k < outputs; ++k)
        recordedOutputs.push_back(
            recorded(QStringLiteral("y%1").arg(k), QStringLiteral("x + day")));
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                    {{QStringLiteral("x"), QStringLiteral("1")}}, recordedOutputs);
    return model;
}

TEST(TarnelLimits, ResultsLargerThanTheMachineAreRefusedBeforeTheFirstStepInTheReadersWords) {
    // Enough rows that one value a row fits, but not one value a row for every output.
    const uint64_t usable = MemoryLimits::ofThisMachine().usableBytes();
    const uint64_t rows = std::min<uint64_t>(usable / 16, uint64_t(1) << 31);
    SimulationText simulation;
    simulation.stepper(QStringLiteral("/World/A/x"), QStringLiteral("1"), QStringLiteral("1"),
                       QString::number(rows / 4));
    EngineScratch scratch;
    ASSERT_EQ(scratch.run(wideModel(), SimulationText{}).exitCode, 0);
    ASSERT_TRUE(QFile::exists(resultsPath()));

    const TarnelRun run = scratch.run(wideModel(), simulation);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Run 1 of"))) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(resultsPath()));

    // What the window's reader would say of the same run's results.
    const SettingsRecordPtr record =
        SimulationFile::readFile(scratch.path(QStringLiteral("run.sorvane")));
    ASSERT_TRUE(record);
    const auto independent = constructIndependentVariables(*record);
    ASSERT_TRUE(independent);
    const auto refusal =
        MemoryLimits::ofThisMachine().refuseResults(independent->nRowsOfData, outputs);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(run.errorLines(), QStringList{QStringLiteral("Tarnel: error: ") + *refusal});
}

} // namespace
} // namespace sorvane::test
