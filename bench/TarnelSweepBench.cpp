// The engine: sweeps of the insect example over a year at 24 steps a day, on every core against
// one core in the same run, and the single-threaded evaluation rate; and sweeps as MPI jobs of
// 2, 4 and 8 processes of 2 threads each (fewer for the largest where the cores are fewer than
// 16) against one process of as many threads, with the
// bytes the other processes sent the writer for each run. "Every core" is every core this
// process may use: run it under `taskset -c 0,1` for the two-core figure (with
// SORVANE_BENCH_NO_MPI=1 to leave out the MPI jobs, which take minutes on two cores).
//
// The sweeps are sized in the run, from what a small sweep of 256 runs takes on one core: the
// large sweep takes at least 2 s on every core (a sweep a user waits for takes seconds to
// hours), each MPI sweep at least 10 s in one process, so that starting threads or processes is
// not most of what is timed. The small sweep stays as a line of its own, with what a sweep of
// next to no steps costs (the part the cores cannot share), and the one-core speed is set
// against the same model written as plain C++ (the distance to native code).
//
// Speed must never change a byte of the results: every sweep's rows are checked against the
// same sweep on one core (and the plain C++ rows), and a difference stops the benchmark with an
// error.
//
// The documents and the results go to memory (a folder in /dev/shm) where the machine has it:
// the engine waits at the end of every sweep until its results file is on disk, and on a busy
// disk that flush alone takes about as long as the whole sweep on 16 cores, so on disk the
// figures would be the disk's rather than the engine's.
#include "BenchMode.h"
#include "engine/DegreeDays.h"
#include "engine/TarnelCommand.h"
#include "engine/ThreadCount.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using sorvane::bench::quick;
using sorvane::bench::reportGoal;
using sorvane::bench::scaled;

constexpr double smallRuns = 256;
constexpr double stepsPerRun = 365 * 24;
constexpr double components = 5; // weather, laying, development, mortality, the delay

QTemporaryDir* scratch = nullptr;
QString smallDocument;  // 16 egg numbers x 16 mortalities
QString launchDocument; // 16 runs: what starting a job costs, with next to no sweep
QString fixedDocument;  // 16 runs of one day: what a sweep costs besides its steps

// Egg numbers × 16 mortalities, runs of `runLength` days.
QString sweepDocument(const QString& name, int eggValues, int runLength = 365) {
    const QString path = scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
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
    smallDocument = sweepDocument(QStringLiteral("sweep.sorvane"), 16);
    launchDocument = sweepDocument(QStringLiteral("launch.sorvane"), 1);
    fixedDocument = sweepDocument(QStringLiteral("fixed.sorvane"), 1, 1);
}

QString resultsPath() {
    return scratch->path() + QStringLiteral("/sorvane-") + QString::number(::geteuid()) +
           QStringLiteral("/Tarnel.txt");
}

// The results file the last sweep wrote (in process or as a child), without its header line.
std::string engineRows() {
    QFile file(resultsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype body = bytes.indexOf('\n') + 1;
    return bytes.sliced(body).toStdString();
}

// The same rows as a digest, read in pieces: a large sweep's file is a gigabyte.
QByteArray rowsDigest() {
    QFile file(resultsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.readLine(); // the header
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// Stops the benchmark when a sweep's rows differ from its reference: a faster engine that
// writes other bytes is a broken one.
void requireSameRows(const QByteArray& reference, const char* what) {
    if (!reference.isEmpty() && rowsDigest() == reference)
        return;
    std::fprintf(stderr, "engine sweep: the rows of %s DIFFER from the same sweep on one core\n",
                 what);
    std::exit(1);
}

// The processor time this process has had, all its threads together.
double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the last sweep timed had of the processors: the cores busy with it on average. On a
// machine that other work keeps busy, a sweep on every core gets fewer than it asks for, and the
// speed-up can be no more than this.
double coresHad = 0;

double sweepSeconds(unsigned threads, const QString& sweep) {
    qputenv("TARNEL_THREADS", QByteArray::number(threads));
    // The results of the sweep before go before the clock starts. The engine would take them
    // away itself, first thing, at 0.2 s a gigabyte on one core whatever the number of workers:
    // timed, the large sweep on every core would carry its one-core twin's deletion, a cost of
    // the benchmark's repetition rather than of the sweep.
    QFile::remove(resultsPath());
    std::FILE* sink = std::fopen("/dev/null", "w");
    const double processorStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = sorvane::TarnelCommand::run({sweep}, sink, stderr);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    coresHad = (processorSeconds() - processorStart) / seconds;
    std::fclose(sink);
    if (status != 0)
        std::abort();
    return seconds;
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

unsigned cores() {
    return sorvane::ThreadCount::available();
}

// A sweep in this process, timed by Google Benchmark: the best of its iterations, each one's
// rows checked against the reference (the first one-core run of the same document).
struct Sweep {
    QString document;
    double runs = 0;
    QByteArray reference;
    double oneCore = 1e30;
    double allCores = 1e30;
    double allCoresHad = 0; // the cores busy on average in the best sweep on all of them
};

void timeSweep(benchmark::State& state, Sweep& sweep, unsigned threads, double& best) {
    for (auto _ : state) {
        const double seconds = sweepSeconds(threads, sweep.document);
        state.SetIterationTime(seconds);
        if (seconds < best && &best == &sweep.allCores)
            sweep.allCoresHad = coresHad;
        best = std::min(best, seconds);
        if (sweep.reference.isEmpty())
            sweep.reference = rowsDigest();
        else
            requireSameRows(sweep.reference, qPrintable(QFileInfo(sweep.document).fileName()));
    }
}

void registerSweep(const char* name, Sweep& sweep, int oneCoreIterations, int allIterations) {
    benchmark::RegisterBenchmark(
        (std::string(name) + "/one_core").c_str(),
        [&sweep](benchmark::State& state) { timeSweep(state, sweep, 1, sweep.oneCore); })
        ->Iterations(oneCoreIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (std::string(name) + "/all_cores").c_str(),
        [&sweep](benchmark::State& state) { timeSweep(state, sweep, cores(), sweep.allCores); })
        ->Iterations(allIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

double nativeSeconds = 1e30;

void BM_NativeOneCore(benchmark::State& state) {
    const NativeInsectSweep native;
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

// The ratios of pairs timed back to back, one a pair, and the figure they give: their median.
struct PairedRatio {
    std::vector<double> ratios;
    double median() const { return sorvane::bench::median(ratios); }
    double lowest() const {
        return ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    }
    double highest() const {
        return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    }
};

// Keeps this process, and the threads it starts, on the core it runs on until the end of scope.
class OnThisCore {
public:
    OnThisCore() {
        ::sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OnThisCore() { ::sched_setaffinity(0, sizeof before_, &before_); }
    OnThisCore(const OnThisCore&) = delete;
    OnThisCore& operator=(const OnThisCore&) = delete;

private:
    cpu_set_t before_{};
};

// The engine's small sweep on one core against the plain C++ model, as pairs timed back to back
// in processor time, the first of the two taking turns, on the core this process is on. Here a
// core's speed moves by a third from one stretch of seconds to the next (other machines share
// the host), so the best of each side timed apart, seconds from each other, moved the ratio
// between 1.37 and 1.96 from one run to the next; a pair shares what the core does in that
// second.
PairedRatio engineAgainstNative() {
    const NativeInsectSweep native;
    const OnThisCore pinned;
    const auto engine = [] {
        const double start = processorSeconds();
        sweepSeconds(1, smallDocument);
        return processorSeconds() - start;
    };
    const auto plain = [&] {
        const double start = processorSeconds();
        const std::string text = native.run();
        benchmark::DoNotOptimize(text.data());
        return processorSeconds() - start;
    };
    PairedRatio paired;
    for (int pair = 0; pair < scaled(15, 5); ++pair) {
        double engineSeconds = 0;
        double plainSeconds = 0;
        if (pair % 2 == 0) {
            engineSeconds = engine();
            plainSeconds = plain();
        } else {
            plainSeconds = plain();
            engineSeconds = engine();
        }
        paired.ratios.push_back(engineSeconds / plainSeconds);
    }
    return paired;
}

// The built engine as a child, alone or under mpirun, timed once; and what the other processes
// sent, from the engine's own count.
struct ChildTiming {
    double seconds = 1e30;
    double bytesPerRun = 0;
};

ChildTiming childSweep(unsigned processes, unsigned threads, const QString& sweep, double runs) {
    const QString engine = QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNEL_THREADS"), QString::number(threads));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), scratch->path());
    ChildTiming timing;
    // The last sweep's results go before the clock starts, as in `sweepSeconds`.
    QFile::remove(resultsPath());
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
        timing.bytesPerRun = sent.captured(1).toDouble() / runs;
    return timing;
}

// The egg values of a sweep grown from one of `eggValues` that took `trial` seconds, to take at
// least `seconds`, in whole rows of 16 as `eggValuesFor` gives them; unchanged when it did.
// Sized from the small sweep on one core, a sweep can come out shorter on several (they share
// one core's work less than perfectly), or after a quicker moment of the machine's.
int grownToTake(double seconds, int eggValues, double trial) {
    if (trial >= seconds)
        return eggValues;
    return int(16 * std::ceil(eggValues * seconds / trial / 16));
}

// The runs, a multiple of the small sweep's 256, that take at least `seconds` on `threads`
// cores if they shared one core's work perfectly: the sweep takes at least that long.
int eggValuesFor(double seconds, unsigned threads, double smallOneCore) {
    const double multiple = std::ceil(seconds * threads / smallOneCore);
    return int(16 * std::max(1.0, multiple));
}

// Distribution's cost at equal cores: P processes of 2 threads against one process of 2P, on a
// sweep that takes one process at least 10 s; the launcher's start measured apart, on a sweep
// of next to nothing.
void reportMpiSweeps(double smallOneCore) {
    if (qEnvironmentVariableIntValue("SORVANE_BENCH_NO_MPI") != 0) {
        std::printf("engine sweep over MPI: not measured (SORVANE_BENCH_NO_MPI)\n");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mpirun")).isEmpty()) {
        std::printf("engine sweep over MPI: mpirun is not installed; not measured\n");
        return;
    }
    // Equal cores for both sides: a job of more threads than there are cores measures how the
    // two share an overloaded machine, not what distribution costs. So the largest job is the
    // most processes of 2 threads the cores take (7 on 15 cores), up to 8.
    std::vector<unsigned> jobs;
    for (const unsigned processes :
         quick() ? std::vector<unsigned>{2} : std::vector<unsigned>{2, 4, 8}) {
        const unsigned fitting = std::min(processes, cores() / 2);
        if (fitting >= 2 && (jobs.empty() || jobs.back() != fitting))
            jobs.push_back(fitting);
    }
    if (jobs.empty()) {
        std::printf("engine sweep over MPI: fewer than 4 cores; not measured\n");
        return;
    }
    const double seconds = scaled(10.5, 1.0);
    for (const unsigned processes : jobs) {
        const unsigned threads = 2 * processes;
        int eggValues = eggValuesFor(seconds, std::min(threads, cores()), smallOneCore);
        QString document =
            sweepDocument(QStringLiteral("mpi-%1.sorvane").arg(processes), eggValues);
        // Grown once from a first run, so that one process takes at least the time asked for.
        const int grown = grownToTake(seconds, eggValues,
                                      childSweep(0, threads, document, 16.0 * eggValues).seconds);
        if (grown != eggValues) {
            eggValues = grown;
            document = sweepDocument(QStringLiteral("mpi-%1.sorvane").arg(processes), eggValues);
        }
        const double runs = 16.0 * eggValues;
        // Alone and as a job in turn, the first of the two taking turns, so that a change in
        // the machine's load hits both alike; the figure is the median of the rounds' ratios.
        // Here the same job took 3.1 s to 4.4 s from one minute to the next, so the best of
        // each side apart could pair a quiet minute with a busy one.
        ChildTiming alone;
        ChildTiming job;
        PairedRatio rounds;
        double launch = 1e30;
        for (int round = 0; round < scaled(3, 1); ++round) {
            ChildTiming a;
            ChildTiming j;
            if (round % 2 == 0) {
                a = childSweep(0, threads, document, runs);
                const QByteArray reference = rowsDigest();
                j = childSweep(processes, 2, document, runs);
                requireSameRows(reference, "an MPI job");
            } else {
                j = childSweep(processes, 2, document, runs);
                const QByteArray jobRows = rowsDigest();
                a = childSweep(0, threads, document, runs);
                requireSameRows(jobRows, "an MPI job");
            }
            rounds.ratios.push_back(j.seconds / a.seconds);
            alone.seconds = std::min(alone.seconds, a.seconds);
            job.seconds = std::min(job.seconds, j.seconds);
            job.bytesPerRun = j.bytesPerRun;
            launch = std::min(launch, childSweep(processes, 2, launchDocument, 16).seconds -
                                          childSweep(0, threads, launchDocument, 16).seconds);
        }
        std::printf("engine sweep over MPI: %.0f runs, %u processes x 2 threads %.2f s, one "
                    "process x %u threads %.2f s (the best of each); the launcher takes %.2f s "
                    "to start the job (%.3f x without it); %.0f bytes sent a run\n",
                    runs, processes, job.seconds, threads, alone.seconds, launch,
                    (job.seconds - launch) / alone.seconds, job.bytesPerRun);
        const std::string what = "engine sweep over MPI, " + std::to_string(processes) +
                                 " processes / one process, start included";
        double load[1] = {0};
        ::getloadavg(load, 1);
        char detail[128];
        std::snprintf(detail, sizeof detail,
                      "median of %zu rounds (%.2f to %.2f); the machine's load %.1f",
                      rounds.ratios.size(), rounds.lowest(), rounds.highest(), load[0]);
        reportGoal(what.c_str(), rounds.median(), 1.1, true, detail);
    }
}

Sweep smallSweep;
Sweep largeSweep;

} // namespace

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

    // Warms the caches and the heap, checks the engine against the plain C++ rows, and sizes
    // the large sweep from the small one's time on one core.
    sweepSeconds(1, smallDocument);
    if (NativeInsectSweep().run() != engineRows()) {
        std::fprintf(stderr, "engine sweep: the engine's rows DIFFER from the plain C++ model's\n");
        return 1;
    }
    const double smallOneCore =
        std::min(sweepSeconds(1, smallDocument), sweepSeconds(1, smallDocument));
    const double largeSeconds = scaled(2.2, 0.3);
    int largeEggValues = eggValuesFor(largeSeconds, cores(), smallOneCore);
    // Grown once from a first sweep on every core, so that it takes at least the time asked for.
    largeEggValues = grownToTake(
        largeSeconds, largeEggValues,
        sweepSeconds(cores(), sweepDocument(QStringLiteral("large.sorvane"), largeEggValues)));
    smallSweep.document = smallDocument;
    smallSweep.runs = smallRuns;
    largeSweep.document = sweepDocument(QStringLiteral("large.sorvane"), largeEggValues);
    largeSweep.runs = 16.0 * largeEggValues;

    benchmark::Initialize(&argc, argv);
    registerSweep("BM_SmallSweep", smallSweep, 3, 5);
    registerSweep("BM_LargeSweep", largeSweep, 1, scaled(3, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double goalShare = 0.75;
    const std::string large = "engine sweep of " + std::to_string(int(largeSweep.runs)) +
                              " runs, " + std::to_string(cores()) + " cores: speed-up / cores";
    const double speedUp = largeSweep.oneCore / largeSweep.allCores;
    char detail[256];
    double load[1] = {0};
    ::getloadavg(load, 1);
    std::snprintf(detail, sizeof detail,
                  "%.2f s on one core, %.2f s on all, %.2f x one core; the sweep had %.1f of the "
                  "%u cores busy on average (the machine's load %.1f)",
                  largeSweep.oneCore, largeSweep.allCores, speedUp, largeSweep.allCoresHad, cores(),
                  load[0]);
    reportGoal(large.c_str(), speedUp / cores(), goalShare, false, detail);

    // What every core cannot share: reading the documents, building the model and the workers'
    // instances, starting and ending the threads, putting the results in place.
    double fixedSeconds = 1e30;
    for (int i = 0; i < 20; ++i)
        fixedSeconds = std::min(fixedSeconds, sweepSeconds(cores(), fixedDocument));
    std::printf("engine sweep of 256 runs, %u cores: %.2f ms, %.2f x one core (%.2f x cores); "
                "%.2f ms a sweep of 16 one-day runs takes, %.2f ms the steps (one core's steps "
                "shared by %u: %.2f ms)\n",
                cores(), smallSweep.allCores * 1e3, smallSweep.oneCore / smallSweep.allCores,
                smallSweep.oneCore / smallSweep.allCores / cores(), fixedSeconds * 1e3,
                (smallSweep.allCores - fixedSeconds) * 1e3, cores(),
                smallSweep.oneCore * 1e3 / cores());
    std::printf("engine sweep: one core %.3g steps x components a second (%.0f steps of %.0f "
                "components in %.3f s)\n",
                largeSweep.runs * stepsPerRun * components / largeSweep.oneCore,
                largeSweep.runs * stepsPerRun, components, largeSweep.oneCore);
    const PairedRatio paired = engineAgainstNative();
    std::snprintf(detail, sizeof detail,
                  "median of %zu pairs on one core (%.2f to %.2f) of processor time; best apart "
                  "%.3f s against %.3f s elapsed (%.2f); the rows are the same bytes",
                  paired.ratios.size(), paired.lowest(), paired.highest(), smallSweep.oneCore,
                  nativeSeconds, smallSweep.oneCore / nativeSeconds);
    reportGoal("engine on one core / the same model in plain C++", paired.median(), 1.5, true,
               detail);
    std::printf("engine sweep: documents and results in %s\n", qPrintable(dir.path()));
    reportMpiSweeps(smallOneCore);
    return 0;
}
