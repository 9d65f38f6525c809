// Rebuilding the plot of a 1,000 × 1,000 grid with 4 surfaces (about 575 MB of 3-D vertex data)
// the way the document does it, the slice and the set-up included, against memset of the same
// number of bytes in the same run.
#include "results/PlotSetup.h"
#include "results/SimulationData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace sorvane;

namespace {

constexpr uint32_t edges = 1000;
constexpr int surfaces = 4;

IndependentVariable axis(const char* name, uint32_t stride, uint32_t code) {
    IndependentVariable v;
    v.setName(QString::fromLatin1(name));
    v.setStep(1.0f);
    v.setStride(stride);
    v.setStridesPerCycle(edges);
    v.setFunction(code);
    return v;
}

struct Fixture {
    std::vector<IndependentVariable> independent{axis("/Field/rate", edges, 1), axis("day", 1, 2)};
    std::vector<PlotSurfaceChoice> dependent{
        surfaces, PlotSurfaceChoice{QStringLiteral("World/out"), true, 1.0f, {}}};
    SimulationData data;

    Fixture() {
        data.nRowsOfData = edges * edges;
        data.nColumns = surfaces;
        data.rowsRead = data.nRowsOfData;
        data.values.resize(size_t{data.nRowsOfData} * surfaces);
        for (size_t n = 0; n < data.values.size(); ++n) {
            data.values[n] = std::sin(0.001f * static_cast<float>(n)) + 1.0f;
        }
        data.yMax.assign(surfaces, 2.0f);
    }
    PlotSetupInput input() const { return {independent, dependent, &data}; }
    static size_t floats() { return size_t{surfaces} * (edges - 1) * (edges - 1) * 36; }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_Memset(benchmark::State& state) {
    std::vector<float> buffer(Fixture::floats());
    for (auto _ : state) {
        std::memset(buffer.data(), 0x3f, buffer.size() * sizeof(float));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size() * sizeof(float)));
}

// The document keeps its PlotSetup between changes of the plot choices: the first build
// allocates, every later one of the same size refills the same storage.
void BM_Rebuild3D(benchmark::State& state) {
    const Fixture& f = fixture();
    PlotSetup setup;
    computePlotSetup(f.input(), setup);
    for (auto _ : state) {
        computePlotSetup(f.input(), setup);
        if (setup.clearPlot || setup.geometry.vertices.size() != Fixture::floats()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(setup.geometry.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture::floats() * 4));
}

// For comparison: a fresh PlotSetup each time, so page faults and zeroing are paid every build.
void BM_Build3DFresh(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        PlotSetup setup = computePlotSetup(f.input());
        benchmark::DoNotOptimize(setup.geometry.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture::floats() * 4));
}

double memsetSeconds = 0;
double rebuildSeconds = 0;
double freshSeconds = 0;

// Remembers each run's mean time so the ratios to the baseline can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e9; // reported in ns
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_Memset", 0) == 0) {
                memsetSeconds = seconds;
            } else if (name.rfind("BM_Rebuild3D", 0) == 0) {
                rebuildSeconds = seconds;
            } else if (name.rfind("BM_Build3DFresh", 0) == 0) {
                freshSeconds = seconds;
            }
        }
    }
};

} // namespace

BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Rebuild3D)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Build3DFresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (memsetSeconds > 0 && rebuildSeconds > 0) {
        std::printf("plot rebuild %u x %u, %d surfaces (%.0f MB) / memset: %.2f (target 2)\n",
                    edges, edges, surfaces, Fixture::floats() * sizeof(float) / 1e6,
                    rebuildSeconds / memsetSeconds);
    }
    if (memsetSeconds > 0 && freshSeconds > 0) {
        std::printf("plot build into fresh storage / memset: %.2f\n", freshSeconds / memsetSeconds);
    }
    return 0;
}
