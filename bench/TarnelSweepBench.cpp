// The engine: a sweep of 256 combinations of the insect example over a year at 24 steps a day,
// on every core against one core in the same run, and the single-threaded evaluation rate; and
// a sweep eight times as large as an MPI job of 2, 4 and 8 processes of 2 threads each against
// one process of as many threads (large enough that starting the job's processes is not most of
// it), with the bytes the other processes sent the writer for each run.
#include "engine/TarnelCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

QString mpiDocument;
QString launchDocument; // 16 runs: what starting a job costs, with next to no sweep
constexpr double mpiRuns = 2048;

QString sweepDocument(const QString& name, int eggValues) {
    const QString path = scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    // Egg numbers × 16 mortalities, runs of 365 days.
    file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Simulation><ModelPath>insect-model.xml</ModelPath><StepsPerDay>24</StepsPerDay>
<StartDay>2001-01-01 00:00:00 +0000</StartDay><RunLength>365</RunLength><ReportStep>24</ReportStep>
<Dimensions>{ 1, 1 }</Dimensions><GCD>0</GCD>
<Steppers><PortPath>/World/Population/eggs</PortPath><Start>10</Start><Step>10</Step><Stop>%1</Stop></Steppers>
<Steppers><PortPath>/World/Population/mortalityPercent</PortPath><Start>0</Start><Step>1</Step><Stop>15</Stop></Steppers>
</Simulation>
)")
                   .arg(10 * eggValues)
                   .toUtf8());
    return path;
}

void writeDocuments() {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const char* name : {"insect-model.xml", "insect-weather.txt"})
        QFile::copy(examples.filePath(QLatin1String(name)), scratch->filePath(QLatin1String(name)));
    document = sweepDocument(QStringLiteral("sweep.sorvane"), 16);
    mpiDocument = sweepDocument(QStringLiteral("mpi-sweep.sorvane"), int(mpiRuns / 16));
    launchDocument = sweepDocument(QStringLiteral("launch.sorvane"), 1);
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

// The built engine as a child, alone or under mpirun, timed once; and what the other processes
// sent, from the engine's own count.
struct ChildTiming {
    double seconds = 1e30;
    double bytesPerRun = 0;
};

ChildTiming childSweep(unsigned processes, unsigned threads, const QString& sweep = mpiDocument) {
    const QString engine = QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNEL_THREADS"), QString::number(threads));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), scratch->path());
    ChildTiming timing;
    QProcess process;
    process.setProcessEnvironment(environment);
    const auto start = std::chrono::steady_clock::now();
    if (processes == 0)
        process.start(engine, {sweep});
    else
        process.start(QStringLiteral("mpirun"),
                      {QStringLiteral("--oversubscribe"), QStringLiteral("--bind-to"),
                       QStringLiteral("none"), QStringLiteral("-np"), QString::number(processes),
                       engine, sweep});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
        std::abort();
    }
    const auto end = std::chrono::steady_clock::now();
    timing.seconds = std::chrono::duration<double>(end - start).count();
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("sent (\\d+) bytes"))
            .match(QString::fromUtf8(process.readAllStandardOutput()));
    if (sent.hasMatch())
        timing.bytesPerRun = sent.captured(1).toDouble() / mpiRuns;
    return timing;
}

// Distribution's cost at equal cores: P processes of 2 threads against one process of 2P.
void reportMpiSweeps() {
    if (QStandardPaths::findExecutable(QStringLiteral("mpirun")).isEmpty()) {
        std::printf("engine sweep over MPI: mpirun is not installed; not measured\n");
        return;
    }
    for (const unsigned processes : {2u, 4u, 8u}) {
        // Alone and as a job in turn, so that a change in the machine's load hits both alike.
        ChildTiming alone;
        ChildTiming job;
        double launch = 1e30;
        for (int round = 0; round < 2; ++round) {
            const ChildTiming a = childSweep(0, 2 * processes);
            const ChildTiming j = childSweep(processes, 2);
            alone.seconds = std::min(alone.seconds, a.seconds);
            job.seconds = std::min(job.seconds, j.seconds);
            job.bytesPerRun = j.bytesPerRun;
            launch = std::min(launch, childSweep(processes, 2, launchDocument).seconds -
                                          childSweep(0, 2 * processes, launchDocument).seconds);
        }
        std::printf("engine sweep over MPI: %u processes x 2 threads %.2f s, one process x %u "
                    "threads %.2f s: ratio %.3f (goal <= 1.15), %.3f without the %.2f s the "
                    "launcher takes to start the job; %.0f bytes sent a run\n",
                    processes, job.seconds, 2 * processes, alone.seconds,
                    job.seconds / alone.seconds, (job.seconds - launch) / alone.seconds, launch,
                    job.bytesPerRun);
    }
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
    reportMpiSweeps();
    return 0;
}
