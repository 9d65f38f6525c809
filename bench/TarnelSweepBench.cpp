// The engine: a sweep of 256 combinations of the insect example over a year at 24 steps a day,
// on every core against one core in the same run, and the single-threaded evaluation rate.
#include "engine/TarnelCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr double runs = 256;
constexpr double steps = runs * 365 * 24;
constexpr double components = 5; // weather, laying, development, mortality, the delay

QTemporaryDir* scratch = nullptr;
QString document;
double oneCoreSeconds = 0;
double allCoresSeconds = 0;

void writeDocuments() {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const char* name : {"insect-model.xml", "insect-weather.txt"})
        QFile::copy(examples.filePath(QLatin1String(name)), scratch->filePath(QLatin1String(name)));
    document = scratch->filePath(QStringLiteral("sweep.sorvane"));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    // 16 egg numbers × 16 mortalities = 256 runs of 365 days.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<Simulation><ModelPath>insect-model.xml</ModelPath><StepsPerDay>24</StepsPerDay>
<StartDay>2001-01-01 00:00:00 +0000</StartDay><RunLength>365</RunLength><ReportStep>24</ReportStep>
<Dimensions>{ 1, 1 }</Dimensions><GCD>0</GCD>
<Steppers><PortPath>/World/Population/eggs</PortPath><Start>10</Start><Step>10</Step><Stop>160</Stop></Steppers>
<Steppers><PortPath>/World/Population/mortalityPercent</PortPath><Start>0</Start><Step>1</Step><Stop>15</Stop></Steppers>
</Simulation>
)");
}

double sweepSeconds(unsigned threads) {
    qputenv("TARNEL_THREADS", QByteArray::number(threads));
    std::FILE* sink = std::fopen("/dev/null", "w");
    const auto start = std::chrono::steady_clock::now();
    const int status = sorvane::TarnelCommand::run({document}, sink, stderr);
    const auto end = std::chrono::steady_clock::now();
    std::fclose(sink);
    if (status != 0)
        std::abort();
    return std::chrono::duration<double>(end - start).count();
}

void sweep(benchmark::State& state, unsigned threads, double& best) {
    best = 1e30;
    for (auto _ : state) {
        const double seconds = sweepSeconds(threads);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
}

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void BM_SweepOneCore(benchmark::State& state) {
    sweep(state, 1, oneCoreSeconds);
}
void BM_SweepAllCores(benchmark::State& state) {
    sweep(state, cores(), allCoresSeconds);
}

} // namespace

BENCHMARK(BM_SweepOneCore)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepAllCores)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;
    writeDocuments();
    sweepSeconds(1); // warm the caches and the heap

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double speedUp = oneCoreSeconds / allCoresSeconds;
    std::printf("engine sweep: %u cores %.2f x one core, %.2f x the target of 0.7 x cores\n",
                cores(), speedUp, speedUp / (0.7 * cores()));
    std::printf("engine sweep: one core %.3g steps x components a second (%.0f steps of %.0f "
                "components in %.2f s)\n",
                steps * components / oneCoreSeconds, steps, components, oneCoreSeconds);
    return 0;
}
