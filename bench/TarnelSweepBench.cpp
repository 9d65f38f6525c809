// The engine: a sweep of 256 combinations of the insect example over a year at 24 steps a day,
// on every core against one core in the same run, and the single-threaded evaluation rate; and
// a sweep eight times as large as an MPI job of 2, 4 and 8 processes of 2 threads each against
// one process of as many threads (large enough that starting the job's processes is not most of
// it), with the bytes the other processes sent the writer for each run. "Every core" is every
// core this process may use: run it under `taskset -c 0,1` for the two-core figure. The one-core
// speed is also set against the same model written as plain C++ (the distance to native code),
// and the all-cores time is split into what a sweep of next to no steps costs (the part the
// cores cannot share) and the rest.
//
// The documents and the results go to memory (a folder in /dev/shm) where the machine has it:
// the engine waits at the end of every sweep until its results file is on disk, and on a busy
// disk that flush alone takes about as long as the whole sweep on 16 cores, so on disk the
// figures would be the disk's rather than the engine's.
#include "engine/DegreeDays.h"
#include "engine/TarnelCommand.h"
#include "engine/ThreadCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double runs = 256;
constexpr double steps = runs * 365 * 24;
constexpr double components = 5; // weather, laying, development, mortality, the delay

QTemporaryDir* scratch = nullptr;
QString document;
double oneCoreSeconds = 0;
double allCoresSeconds = 0;
double nativeSeconds = 0;

QString mpiDocument;
QString launchDocument; // 16 runs: what starting a job costs, with next to no sweep
QString fixedDocument;  // 16 runs of one day: what a sweep costs besides its steps
constexpr double mpiRuns = 2048;

QString sweepDocument(const QString& name, int eggValues, int runLength = 365) {
    const QString path = scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    // Egg numbers × 16 mortalities, runs of 365 days.
    file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Simulation><ModelPath>insect-model.xml</ModelPath><StepsPerDay>24</StepsPerDay>
<StartDay>2001-01-01 00:00:00 +0000</StartDay><RunLength>%2</RunLength><ReportStep>24</ReportStep>
<Dimensions>{ 1, 1 }</Dimensions><GCD>0</GCD>
<Steppers><PortPath>/World/Population/eggs</PortPath><Start>10</Start><Step>10</Step><Stop>%1</Stop></Steppers>
<Steppers><PortPath>/World/Population/mortalityPercent</PortPath><Start>0</Start><Step>1</Step><Stop>15</Stop></Steppers>
</Simulation>
)")
                   .arg(10 * eggValues)
                   .arg(runLength)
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
    fixedDocument = sweepDocument(QStringLiteral("fixed.sorvane"), 1, 1);
}

double sweepSeconds(unsigned threads, const QString& sweep = document) {
    qputenv("TARNEL_THREADS", QByteArray::number(threads));
    std::FILE* sink = std::fopen("/dev/null", "w");
    const auto start = std::chrono::steady_clock::now();
    const int status = sorvane::TarnelCommand::run({sweep}, sink, stderr);
    const auto end = std::chrono::steady_clock::now();
    std::fclose(sink);
    if (status != 0)
        std::abort();
    return std::chrono::duration<double>(end - start).count();
}

// The insect model written out by hand: the weather file's days, then every run's steps with
// the model's formulas and its 12-stage delay, formatting the reported rows as the engine does.
// It gives the same bytes as the engine's results, which `main` checks.
class NativeInsectSweep {
public:
    NativeInsectSweep() {
        QFile file(scratch->filePath(QStringLiteral("insect-weather.txt")));
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split('\t');
            const double tmin = fields[1].toDouble();
            const double tmax = fields[2].toDouble();
            days_.push_back(
                {(tmin + tmax) / 2, sorvane::DegreeDays::singleSine(tmin, tmax, 10, 32)});
        }
    }

    // Every run's rows after the header line, as the results file holds them.
    std::string run() const {
        std::string text;
        text.reserve(std::size_t(1) << 23);
        uint32_t row = 0;
        for (int e = 0; e < 16; ++e) {
            for (int m = 0; m < 16; ++m)
                runOne(float(10 + 10 * e), float(m), row, text);
        }
        return text;
    }

private:
    static constexpr std::size_t k = 12;

    static void put(std::string& text, float value) {
        char buffer[32];
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }

    void runOne(float eggsValue, float mortalityValue, uint32_t& row, std::string& text) const {
        const double eggs = eggsValue;
        const double percent = mortalityValue;
        const double dt = 1.0 / 24;
        std::array<double, k> q{};
        for (uint32_t step = 0; step <= 364 * 24; ++step) {
            const double day = 1.0 + double(step) / 24;
            const auto& weather = days_[std::size_t(std::floor(day + 1e-9) - 1)];
            const double laid = day >= 100 && day < 110 ? eggs / 10 : 0;
            const double duration = 250 / std::max(weather[1], 0.5);
            const double rate = percent / 100;
            const double outflow = double(k) / duration * q[k - 1];
            double content = 0;
            for (const double stage : q)
                content += stage;
            const double n = std::trunc(1.0 + 2.0 * double(k) * dt / duration);
            const uint64_t substeps = uint64_t(n);
            const double h = dt / double(substeps);
            const double share = double(k) / duration * h;
            for (uint64_t s = 0; s < substeps; ++s) {
                for (std::size_t i = k - 1; i > 0; --i)
                    q[i] += share * q[i - 1] - share * q[i] - rate * h * q[i];
                q[0] += laid * h - share * q[0] - rate * h * q[0];
            }
            if (step % 24 == 0) {
                char buffer[16];
                text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, row++).ptr);
                for (const float value :
                     {eggsValue, mortalityValue, float(1 + step / 24), float(weather[0]),
                      float(weather[1]), float(outflow), float(content)}) {
                    text += '\t';
                    put(text, value);
                }
                text += '\n';
            }
        }
    }

    std::vector<std::array<double, 2>> days_; // tavg, degree-days
};

void sweep(benchmark::State& state, unsigned threads, double& best) {
    best = 1e30;
    for (auto _ : state) {
        const double seconds = sweepSeconds(threads);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
}

unsigned cores() {
    return sorvane::ThreadCount::available();
}

void BM_SweepOneCore(benchmark::State& state) {
    sweep(state, 1, oneCoreSeconds);
}
void BM_SweepAllCores(benchmark::State& state) {
    sweep(state, cores(), allCoresSeconds);
}

void BM_NativeOneCore(benchmark::State& state) {
    const NativeInsectSweep native;
    nativeSeconds = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = native.run();
        benchmark::DoNotOptimize(text.data());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        nativeSeconds = std::min(nativeSeconds, seconds);
    }
}

// The results file the last sweep wrote, without its header line.
std::string engineRows() {
    QFile file(QDir::tempPath() + QStringLiteral("/sorvane-") + QString::number(::geteuid()) +
               QStringLiteral("/Tarnel.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype body = bytes.indexOf('\n') + 1;
    return bytes.sliced(body).toStdString();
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
BENCHMARK(BM_NativeOneCore)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A folder for the documents and, through TMPDIR, for the engine's results: in memory when the
// machine has /dev/shm, else the usual temporary folder.
QString scratchTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    if (QFileInfo(memory).isDir() && QFileInfo(memory).isWritable())
        return memory + QStringLiteral("/sorvane-bench-XXXXXX");
    return QDir::tempPath() + QStringLiteral("/sorvane-bench-XXXXXX");
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(scratchTemplate());
    if (!dir.isValid())
        std::abort();
    scratch = &dir;
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    writeDocuments();
    sweepSeconds(1); // warm the caches and the heap
    const bool nativeMatches = NativeInsectSweep().run() == engineRows();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double speedUp = oneCoreSeconds / allCoresSeconds;
    std::printf("engine sweep: %u cores %.2f x one core, %.2f x the target of 0.7 x cores\n",
                cores(), speedUp, speedUp / (0.7 * cores()));
    // What every core cannot share: reading the documents, building the model and the workers'
    // instances, starting and ending the threads, putting the results in place.
    double fixedSeconds = 1e30;
    for (int i = 0; i < 20; ++i)
        fixedSeconds = std::min(fixedSeconds, sweepSeconds(cores(), fixedDocument));
    std::printf("engine sweep: %u cores %.2f ms: %.2f ms a sweep of 16 one-day runs takes, "
                "%.2f ms the steps (one core's steps shared by %u: %.2f ms)\n",
                cores(), allCoresSeconds * 1e3, fixedSeconds * 1e3,
                (allCoresSeconds - fixedSeconds) * 1e3, cores(), oneCoreSeconds * 1e3 / cores());
    std::printf("engine sweep: one core %.3g steps x components a second (%.0f steps of %.0f "
                "components in %.3f s)\n",
                steps * components / oneCoreSeconds, steps, components, oneCoreSeconds);
    std::printf("engine sweep: one core takes %.2f x the time of the same model in plain C++ "
                "(%.3f s; its rows %s the engine's)\n",
                oneCoreSeconds / nativeSeconds, nativeSeconds,
                nativeMatches ? "are the same bytes as" : "DIFFER from");
    std::printf("engine sweep: documents and results in %s\n", qPrintable(dir.path()));
    reportMpiSweeps();
    return 0;
}
