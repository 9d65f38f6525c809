// The engine's progress lines by the clock: a run whose rows come slowly still says how far its
// steps have come.
#include "EngineTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sorvane::test;

namespace {

TEST(TarnelProgress, ASlowSingleRunTellsItsStepsBetweenRows) {
    EngineScratch scratch;
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("p"), QStringLiteral("Pump"),
                    {{QStringLiteral("rate"), QStringLiteral("0.3")}},
                    {recorded(QStringLiteral("flow"), QStringLiteral("2 * rate + day"))});
    // Three million steps in four rows (days 0, 10, 20, 30): a row is a long stretch of stepping.
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("100000");
    sim.runLength = QStringLiteral("40");
    sim.reportStep = QStringLiteral("1000000");
    const TarnelRun run =
        scratch.run(model, sim, {QStringLiteral("TARNEL_PROGRESS_INTERVAL_MS=10")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    static const QRegularExpression stepsLine(
        QStringLiteral(R"(^Progress: run 1 of 1, day (\d+) of (\d+), (\d+) of 3000001 steps$)"));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qint64 lastSteps = 0;
    int seen = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = stepsLine.match(line);
        if (!match.hasMatch()) {
            EXPECT_FALSE(line.endsWith(QLatin1String(" steps"))) << line.toStdString();
            continue;
        }
        SCOPED_TRACE(line.toStdString());
        ++seen;
        const qint64 day = match.captured(1).toLongLong();
        const qint64 steps = match.captured(3).toLongLong();
        // Whole days, never past the last; the steps never back and never past the last (a line
        // the clock prints just as the stepping ends may say all of them). The day may go back:
        // on a loaded machine an idle worker may step the same run again from its start.
        EXPECT_GE(day, 0);
        EXPECT_LE(day, match.captured(2).toLongLong());
        EXPECT_GE(steps, lastSteps);
        EXPECT_LE(steps, 3000001);
        lastSteps = steps;
    }
    EXPECT_GE(seen, 2) << run.out.toStdString();
    // Counts of one take the singular.
    EXPECT_TRUE(lines.front().endsWith(
        QStringLiteral(": 1 component, 1 recorded output, 1 x 1 cells, 1 run of 4 rows, 1 worker")))
        << lines.front().toStdString();
    // Said while stepping: all of them before the closing line.
    EXPECT_TRUE(lines.back().startsWith(QLatin1String("Wrote 4 rows"))) << run.out.toStdString();
}

} // namespace
