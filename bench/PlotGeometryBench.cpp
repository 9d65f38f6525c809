// Rebuilding the 3-D vertex data of a 1,000 × 1,000 grid with 4 surfaces (about 575 MB of
// floats) into a buffer kept between builds, against memset of the same number of bytes.
#include "results/PlotGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

using namespace sorvane;

namespace {

constexpr uint32_t edges = 1000;
constexpr int surfaces = 4;

struct Fixture {
    std::vector<PlotColumn> columns{surfaces, PlotColumn{true, 1.0f}};
    std::vector<float> values;
    std::vector<float> yMax;
    IndexSet indices;
    PlotGrid grid{surfaces, edges, edges - 1, edges, edges - 1};

    Fixture() {
        const uint32_t rows = edges * edges;
        values.resize(size_t{rows} * surfaces);
        for (size_t n = 0; n < values.size(); ++n) {
            values[n] = std::sin(0.001f * static_cast<float>(n)) + 1.0f;
        }
        yMax.assign(surfaces, 2.0f);
        indices.resize(rows);
        std::iota(indices.begin(), indices.end(), 0u);
    }
    PlotSource source() const { return {values, edges * edges, yMax, columns}; }
    size_t floats() const { return size_t{surfaces} * (edges - 1) * (edges - 1) * 36; }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

double memsetSeconds = 0;
double buildSeconds = 0;
double freshSeconds = 0;

void BM_Memset(benchmark::State& state) {
    std::vector<float> buffer(fixture().floats());
    for (auto _ : state) {
        std::memset(buffer.data(), 0x3f, buffer.size() * sizeof(float));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size() * sizeof(float)));
}

void BM_Rebuild3D(benchmark::State& state) {
    const Fixture& f = fixture();
    // The document keeps its buffer between builds: the first build allocates, every later one
    // refills the same storage.
    std::vector<float> vertices;
    make3DVertexData(f.grid, f.source(), f.indices, vertices);
    for (auto _ : state) {
        if (make3DVertexData(f.grid, f.source(), f.indices, vertices) != VertexBuildResult::Built) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.floats() * sizeof(float)));
}

// For comparison: a build into a fresh buffer each time, page faults and zeroing included.
void BM_Build3DFresh(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<float> vertices;
        make3DVertexData(f.grid, f.source(), f.indices, vertices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.floats() * sizeof(float)));
}

// The same-run baseline: one reporter that remembers the two mean times and prints their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e9; // reported in ns
            if (run.benchmark_name().rfind("BM_Memset", 0) == 0) {
                memsetSeconds = seconds;
            } else if (run.benchmark_name().rfind("BM_Rebuild3D", 0) == 0) {
                buildSeconds = seconds;
            } else if (run.benchmark_name().rfind("BM_Build3DFresh", 0) == 0) {
                freshSeconds = seconds;
            }
        }
    }
};

} // namespace

BENCHMARK(BM_Memset)->Unit(benchmark::kNanosecond)->MinTime(2.0);
BENCHMARK(BM_Rebuild3D)->Unit(benchmark::kNanosecond)->MinTime(2.0);
BENCHMARK(BM_Build3DFresh)->Unit(benchmark::kNanosecond)->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (memsetSeconds > 0 && buildSeconds > 0) {
        std::printf("3-D rebuild of %u x %u x %d surfaces (%.0f MB) / memset: %.2f\n", edges, edges,
                    surfaces, fixture().floats() * sizeof(float) / 1e6,
                    buildSeconds / memsetSeconds);
    }
    if (memsetSeconds > 0 && freshSeconds > 0) {
        std::printf("3-D build into a fresh buffer / memset: %.2f\n", freshSeconds / memsetSeconds);
    }
    return 0;
}
