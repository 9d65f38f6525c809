// Rebuilding the plot of a 1,000 × 1,000 grid with 4 surfaces (about 575 MB of 3-D vertex data)
// the way the document does it, the slice and the set-up included, against memset of the same
// number of bytes in the same run. Then a 10,000 × 10,000 slice (14 GB of vertex data at full
// detail) thinned for an 800 × 600 view: its build against memset of the thinned vertex bytes,
// and the peak memory of a build against those bytes.
#include "BenchMode.h"
#include "common/ParallelChunks.h"
#include "results/PlotSetup.h"
#include "results/SimulationData.h"
#include "results/SurfaceBuild.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sched.h>
#include <thread>

using namespace sorvane;

// Every allocation of the program is counted, so that a build's peak memory can be read.
namespace {
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* counted(size_t bytes) {
    void* p = std::malloc(bytes + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<size_t*>(p) = bytes;
    const size_t now = liveBytes += bytes;
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}

void uncounted(void* p) {
    if (!p)
        return;
    char* block = static_cast<char*>(p) - 16;
    liveBytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}
} // namespace

void* operator new(size_t bytes) {
    return counted(bytes);
}
void* operator new[](size_t bytes) {
    return counted(bytes);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    uncounted(p);
}

namespace {

// The cores this process may run on (fewer than the machine's under taskset).
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return unsigned(CPU_COUNT(&set));
}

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

// A stepper of 10,000 values and the day of 10,000 reports, one output: 400 MB of results.
constexpr uint32_t largeEdges = 10000;
const PlotResolution largeView{800, 600};

struct LargeFixture {
    std::vector<IndependentVariable> independent;
    std::vector<PlotSurfaceChoice> dependent{
        PlotSurfaceChoice{QStringLiteral("World/out"), true, 1.0f, {}}};
    SimulationData data;

    LargeFixture() {
        IndependentVariable rate = axis("/Field/rate", largeEdges, 1);
        rate.setStridesPerCycle(largeEdges);
        IndependentVariable day = axis("day", 1, 2);
        day.setStridesPerCycle(largeEdges);
        independent = {rate, day};
        data.nRowsOfData = largeEdges * largeEdges;
        data.nColumns = 1;
        data.rowsRead = data.nRowsOfData;
        data.values.resize(size_t{data.nRowsOfData});
        for (size_t n = 0; n < data.values.size(); ++n) {
            const float i = float(n / largeEdges), k = float(n % largeEdges);
            data.values[n] = std::sin(0.001f * i) * std::cos(0.0007f * k) + 1.0f;
        }
        data.yMax.assign(1, 2.0f);
    }
    PlotSetupInput input() const { return {independent, dependent, &data}; }
    // What the view keeps along each axis of the 800 × 600 view.
    static size_t floats() {
        const size_t quads = largeView.surfaceEdges() - 1;
        return quads * quads * 36;
    }
};

const LargeFixture& largeFixture() {
    static const LargeFixture f;
    return f;
}

// The baseline of the thinned rebuild: memset of the same bytes, shared out in the build's own
// chunks among the same threads, into storage that is not in the cache (16 buffers in turn, 370
// MB in all). Two things made the figures of the first baseline, memset of one buffer on one
// thread, differ from run to run and machine to machine:
// - The threads: the build runs on every core, the memset ran on one, so the ratio fell as the
//   build was given more cores and rose when a busy machine left it fewer.
// - The cache: the thinned bytes (23 MB) fit in a large last-level cache (32 MB here), where
//   memset of one buffer again and again runs two to three times as fast as into memory when the
//   machine is quiet, and not at all faster when others fill the cache. The build cannot keep its
//   storage there: it reads 10 MB of results on the way, and the storage is next read by the
//   upload to the graphics card, so it writes past the cache into memory, as memset of storage
//   that is not in the cache does.
// Both other baselines are measured beside it, for comparison with the figures of earlier runs.
void memsetLikeTheBuild(float* buffer) {
    const uint32_t quads = largeView.surfaceEdges() - 1;
    const SurfaceChunks plan = surfaceChunks(quads, quads);
    const size_t floatsPerRow = size_t{quads} * 36;
    runChunks(plan.chunks, plan.workers, [&](size_t chunk, size_t) {
        const size_t first = chunk * plan.rowsPerChunk;
        const size_t rows = std::min<size_t>(plan.rowsPerChunk, quads - first);
        std::memset(buffer + first * floatsPerRow, 0x3f, rows * floatsPerRow * sizeof(float));
    });
}

void BM_MemsetThinned(benchmark::State& state) {
    std::vector<std::vector<float>> buffers(16, std::vector<float>(LargeFixture::floats()));
    size_t next = 0;
    for (auto _ : state) {
        std::vector<float>& buffer = buffers[next++ % buffers.size()];
        memsetLikeTheBuild(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(LargeFixture::floats() * sizeof(float)));
}

// The same into one buffer again and again, which stays in a cache large enough to hold it.
void BM_MemsetThinnedCached(benchmark::State& state) {
    std::vector<float> buffer(LargeFixture::floats());
    for (auto _ : state) {
        memsetLikeTheBuild(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size() * sizeof(float)));
}

// Memset of one buffer on one thread, the first baseline.
void BM_MemsetThinnedOneThread(benchmark::State& state) {
    std::vector<float> buffer(LargeFixture::floats());
    for (auto _ : state) {
        std::memset(buffer.data(), 0x3f, buffer.size() * sizeof(float));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size() * sizeof(float)));
}

// Moving a held value or changing a scale rebuilds the thinned plot into the storage kept.
void BM_Rebuild10000Thinned(benchmark::State& state) {
    const LargeFixture& f = largeFixture();
    PlotSetup setup;
    computePlotSetup(f.input(), setup, largeView);
    for (auto _ : state) {
        computePlotSetup(f.input(), setup, largeView);
        if (setup.clearPlot || setup.geometry.vertices.size() != LargeFixture::floats()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(setup.geometry.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LargeFixture::floats() * 4));
}

// The most memory a first build of the thinned plot holds at once, beyond what was held before.
double peakOfOneLargeBuild() {
    const LargeFixture& f = largeFixture();
    const size_t before = liveBytes.load();
    peakBytes = before;
    {
        const PlotSetup setup = computePlotSetup(f.input(), largeView);
        benchmark::DoNotOptimize(setup.geometry.vertices.data());
    }
    return double(peakBytes.load() - before);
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
double memsetThinnedSeconds = 0;
double memsetCachedSeconds = 0;
double memsetOneThreadSeconds = 0;
double rebuildThinnedSeconds = 0;

// Remembers each run's mean time so the ratios to the baseline can be printed at the end.
class RatioReporter : public sorvane::bench::PlainConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        PlainConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e3; // reported in ms
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_MemsetThinnedCached", 0) == 0) {
                memsetCachedSeconds = seconds;
            } else if (name.rfind("BM_MemsetThinnedOneThread", 0) == 0) {
                memsetOneThreadSeconds = seconds;
            } else if (name.rfind("BM_MemsetThinned", 0) == 0) {
                memsetThinnedSeconds = seconds;
            } else if (name.rfind("BM_Rebuild10000Thinned", 0) == 0) {
                rebuildThinnedSeconds = seconds;
            } else if (name.rfind("BM_Memset", 0) == 0) {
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

BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond)->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_Rebuild3D)->Unit(benchmark::kMillisecond)->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_Build3DFresh)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_MemsetThinnedCached)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_MemsetThinnedOneThread)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_MemsetThinned)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(sorvane::bench::scaled(2.0, 0.3));
BENCHMARK(BM_Rebuild10000Thinned)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(sorvane::bench::scaled(2.0, 0.3));

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fixture();
    largeFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double peak = peakOfOneLargeBuild();
    const double thinnedBytes = double(LargeFixture::floats()) * sizeof(float);
    if (memsetSeconds > 0 && rebuildSeconds > 0) {
        char what[96];
        std::snprintf(what, sizeof what, "plot rebuild %u x %u, %d surfaces (%.0f MB) / memset",
                      edges, edges, surfaces, Fixture::floats() * sizeof(float) / 1e6);
        sorvane::bench::reportGoal(what, rebuildSeconds / memsetSeconds, 2, true);
    }
    if (memsetSeconds > 0 && freshSeconds > 0) {
        std::printf("plot build into fresh storage / memset: %.2f\n", freshSeconds / memsetSeconds);
    }
    if (memsetThinnedSeconds > 0 && rebuildThinnedSeconds > 0) {
        char what[192];
        std::snprintf(what, sizeof what,
                      "plot rebuild %u x %u thinned for 800 x 600 (%.1f MB, %.1f GB at full "
                      "detail) / memset of the thinned bytes on the same threads into memory",
                      largeEdges, largeEdges, thinnedBytes / 1e6,
                      double(largeEdges - 1) * (largeEdges - 1) * 36 * 4 / 1e9);
        char detail[96];
        std::snprintf(detail, sizeof detail, "%.2f ms / %.2f ms on %u cores",
                      rebuildThinnedSeconds * 1e3, memsetThinnedSeconds * 1e3, usableCores());
        sorvane::bench::reportGoal(what, rebuildThinnedSeconds / memsetThinnedSeconds, 2, true,
                                   detail);
        if (memsetCachedSeconds > 0)
            std::printf("the same rebuild / memset of the thinned bytes in the cache: %.2f "
                        "(%.2f ms; %.2f x faster than into memory)\n",
                        rebuildThinnedSeconds / memsetCachedSeconds, memsetCachedSeconds * 1e3,
                        memsetThinnedSeconds / memsetCachedSeconds);
        if (memsetOneThreadSeconds > 0)
            std::printf("the same rebuild / memset of the thinned bytes on one thread, in the "
                        "cache: %.2f (%.2f ms)\n",
                        rebuildThinnedSeconds / memsetOneThreadSeconds,
                        memsetOneThreadSeconds * 1e3);
    }
    char what[96];
    std::snprintf(what, sizeof what,
                  "plot build %u x %u thinned: peak memory / thinned vertex bytes", largeEdges,
                  largeEdges);
    sorvane::bench::reportGoal(what, peak / thinnedBytes, 1.5, true);
    return 0;
}
