// The arithmetic of the delay, the degree-days and the data files, checked against closed forms
// and published values.
#include "EngineTestSupport.h"

#include "engine/DataFile.h"
#include "engine/DegreeDays.h"
#include "engine/DistributedDelay.h"
#include "engine/EngineError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace sorvane::test {
namespace {

struct PulseCase {
    std::size_t k;
    double del;
    double stepsPerDay;
};

// A pulse of mass 100 enters during the first step; the outflow is read before each step.
struct PulseResponse {
    std::vector<double> outflow; // per day, at step s
    double dt;
};

PulseResponse pulse(const PulseCase& c, double days) {
    PulseResponse response{{}, 1.0 / c.stepsPerDay};
    std::vector<double> stages(c.k, 0.0);
    const auto steps = std::size_t(days * c.stepsPerDay);
    for (std::size_t s = 0; s < steps; ++s) {
        response.outflow.push_back(DistributedDelay::outflowRate(stages, c.del));
        const double u = s == 0 ? 100.0 / response.dt : 0.0;
        DistributedDelay::advance(stages, u, c.del, 0.0, response.dt,
                                  DistributedDelay::substeps(c.k, response.dt, c.del));
    }
    return response;
}

double erlang(std::size_t k, double del, double t) {
    const double rate = double(k) / del;
    return std::exp(double(k) * std::log(rate) + double(k - 1) * std::log(t) - rate * t -
                    std::lgamma(double(k)));
}

TEST(DistributedDelay, APulseLeavesWholeAfterAMeanTransitTimeOfDelAlongTheErlangCurve) {
    const PulseCase cases[] = {{1, 5, 10}, {5, 10, 24}, {20, 30, 24}, {3, 2, 50}};
    for (const PulseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " DEL " << c.del);
        ASSERT_EQ(DistributedDelay::substeps(c.k, 1.0 / c.stepsPerDay, c.del), 1u);
        const PulseResponse r = pulse(c, 40 * c.del);
        double total = 0;
        double moment = 0;
        double peak = 0;
        for (std::size_t s = 0; s < r.outflow.size(); ++s) {
            total += r.outflow[s] * r.dt;
            moment += double(s) * r.dt * r.outflow[s] * r.dt;
            peak = std::max(peak, r.outflow[s]);
        }
        EXPECT_NEAR(total, 100.0, 1e-6);
        EXPECT_NEAR(moment / total, c.del, 1e-6 * c.del);
        // The Euler chain follows the Erlang density of k stages to within the step's error.
        double worst = 0;
        for (std::size_t s = 1; s < r.outflow.size(); ++s)
            worst = std::max(worst,
                             std::abs(r.outflow[s] - 100.0 * erlang(c.k, c.del, double(s) * r.dt)));
        EXPECT_LT(worst, 0.05 * peak);
    }
}

TEST(DistributedDelay, SubstepsKeepEachMoveBelowHalfAStage) {
    EXPECT_EQ(DistributedDelay::substeps(10, 1.0, 2.0), 11u);
    EXPECT_EQ(DistributedDelay::substeps(1, 1.0, 2.0), 2u);
    EXPECT_EQ(DistributedDelay::substeps(4, 0.1, 100.0), 1u);
    for (const double del : {0.01, 0.3, 1.0, 7.0}) {
        const uint64_t n = DistributedDelay::substeps(8, 1.0, del);
        EXPECT_LE(8.0 / del * (1.0 / double(n)), 0.5 + 1e-12) << del;
    }
}

TEST(DistributedDelay, ConservesMassWithLossAndAChangingDelay) {
    // Coarse steps (so several substeps), a delay that changes every step, and a loss.
    for (const double dt : {1.0, 0.25}) {
        SCOPED_TRACE(dt);
        std::vector<double> stages(12, 0.0);
        stages[3] = 40; // an initial content
        const double initial = 40;
        double in = 0, out = 0, lost = 0;
        for (int s = 0; s < 400; ++s) {
            const double t = s * dt;
            const double u = 5 + 4 * std::sin(t / 3);
            const double del = 3 + 2.5 * std::cos(t / 7);
            const double mu = 0.02 + 0.01 * std::sin(t);
            const auto flows = DistributedDelay::advance(
                stages, u, del, mu, dt, DistributedDelay::substeps(stages.size(), dt, del));
            in += u * dt;
            out += flows.outflow;
            lost += flows.loss;
            const double content = std::accumulate(stages.begin(), stages.end(), 0.0);
            ASSERT_NEAR(content + out + lost, initial + in, 1e-9 * (initial + in)) << s;
        }
        EXPECT_GT(lost, 1.0);
        EXPECT_GT(out, 1.0);
    }
}

TEST(DegreeDays, SingleSineWithHorizontalCutoffGivesThePublishedValues) {
    struct Case {
        double tmin, tmax, expected, tolerance;
    };
    const Case cases[] = {
        {7, 14, 0.47, 0.005},   // crosses the lower threshold only
        {13, 40, 12.94, 0.005}, // crosses the upper threshold only
        {7, 40, 10.94, 0.005},  // crosses both
        {2, 11, 0, 1e-12},      // all below
        {14, 20, 5, 1e-12},     // all between: the mean less the lower threshold
        {34, 41, 21, 1e-12},    // all above: the whole band
        {20, 20, 8, 1e-12},     // one temperature all day
        {12, 33, 10.5, 1e-12},  // touching both thresholds
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DegreeDays::singleSine(c.tmin, c.tmax, 12, 33), c.expected, c.tolerance)
            << c.tmin << ", " << c.tmax;
    // Without a cutoff the part above is counted in full.
    EXPECT_GT(DegreeDays::singleSine(13, 40, 12, INFINITY), 14.5 - 1e-9);
}

TEST(DataFile, ReadsRecordsSkippingNotesAndBlankLines) {
    EngineScratch scratch;
    const QString path =
        scratch.write(QStringLiteral("d.txt"), QStringLiteral("# day value\n1\t2.5, 3\n\n  # note\n"
                                                              "2;-4e1 +7\r\n3 0.125"));
    const DataFile file = DataFile::read(path, QStringLiteral("/World/F"));
    ASSERT_EQ(file.lineCount(), 3u);
    EXPECT_EQ(std::vector<double>(file.line(0).begin(), file.line(0).end()),
              (std::vector<double>{1, 2.5, 3}));
    EXPECT_EQ(std::vector<double>(file.line(1).begin(), file.line(1).end()),
              (std::vector<double>{2, -40, 7}));
    EXPECT_EQ(file.fileLineNumber(1), 5u);
    EXPECT_EQ(file.line(2).size(), 2u);
}

TEST(DataFile, NamesTheLineOfTextThatIsNoNumberAndAFileThatIsMissing) {
    EngineScratch scratch;
    const QString path = scratch.write(QStringLiteral("d.txt"), QStringLiteral("1 2\n2 warm\n"));
    try {
        DataFile::read(path, QStringLiteral("/World/F"));
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("line 2")) << e.what();
        EXPECT_TRUE(e.message().contains("warm")) << e.what();
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_THROW(DataFile::read(scratch.path(QStringLiteral("none.txt")), QStringLiteral("F")),
                 EngineError);
}

} // namespace
} // namespace sorvane::test
