// The NetCDF export of a large sweep against the CSV export of the same results, in the same
// run: a sweep of the crop example of about 8,000,000 rows and 3 outputs (24 million values),
// and the field example's 2 × 2 grid swept over 1,000,000 rows, whose NetCDF file holds every
// cell's value (read again from the results file) where the CSV holds their sums. Then the peak
// memory a NetCDF export adds, against the value table's bytes.
#include "BenchMode.h"
#include "batch/BatchSession.h"
#include "batch/ResultsCsv.h"
#include "common/SafeFile.h"
#include "run/RunNetcdfExport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace sorvane;

namespace {

// Runs two widened example sweeps with the batch tool, keeps their results open, and times CSV and
// NetCDF exports of the same loaded data. Each Sweep carries one session from prepare() through
// the benchmarks to the report: the benchmark functions fill in the two times, and main compares
// them once all runs are over. A time still at 0 means its benchmark did not run. The memory
// measurement comes last and makes one further export of the crop sweep.
struct Sweep {
    std::unique_ptr<BatchSession> session;
    double csvSeconds = 0;
    double netcdfSeconds = 0;
};

// Points at a local of main, so it must be set before the first prepare() and is valid only while
// main runs.
QTemporaryDir* folder = nullptr;
Sweep crop;
Sweep grid;

QByteArray exampleBytes(const char* name) {
    QFile file(QDir(QStringLiteral(SORVANE_EXAMPLES_DIR)).filePath(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes the document, runs it with the built tool and opens its results as the tool does.
bool prepare(Sweep& sweep, const char* model, const char* document,
             const std::function<void(QByteArray&)>& widen) {
    QFile::copy(QDir(QStringLiteral(SORVANE_EXAMPLES_DIR)).filePath(QLatin1String(model)),
                folder->filePath(QLatin1String(model)));
    QByteArray text = exampleBytes(document);
    // The caller edits the document's text here, before it is written, so the copy in the examples
    // directory stays as it is.
    widen(text);
    const QString path = folder->filePath(QLatin1String(document));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    // Closing flushes QFile's buffer; the tool started below reads this file from disk and could
    // otherwise see only part of it.
    out.close();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.setStandardOutputFile(QProcess::nullDevice());
    run.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-batch"), {QStringLiteral("run"), path});
    // Waits up to 600,000 ms, ten minutes, for the sweep to finish.
    if (!run.waitForFinished(600000) || run.exitCode() != 0)
        return false;
    QString error;
    sweep.session = BatchSession::open(path, &error);
    if (!sweep.session || !sweep.session->readResults(false, stdout, &error)) {
        std::printf("%s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Returns the shortest iteration in seconds, the one least disturbed by other load. The caller
// stores it for the report, while the library gets each iteration's time separately.
template <typename Work> double timeIt(benchmark::State& state, Work work) {
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!work())
            state.SkipWithError("the export failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The benchmarks are registered with UseManualTime, so the library reports the time given
        // here and not its own clock.
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    return best;
}

// The commit is part of the timed work. The && chain stops at the first step that fails, so a
// failed write is never committed.
bool writeCsv(Sweep& sweep) {
    SafeFile file(folder->filePath(QStringLiteral("export.csv")));
    return file.open() && writeResultsCsv(sweep.session->results(), file) && file.commit();
}

bool writeNetcdf(Sweep& sweep) {
    return exportRunNetcdf(sweep.session->results().runResults(),
                           folder->filePath(QStringLiteral("export.nc")),
                           QStringLiteral("NetcdfExportBench"));
}

void BM_CropCsv(benchmark::State& state) {
    crop.csvSeconds = timeIt(state, [] { return writeCsv(crop); });
}
void BM_CropNetcdf(benchmark::State& state) {
    crop.netcdfSeconds = timeIt(state, [] { return writeNetcdf(crop); });
}
void BM_GridCsv(benchmark::State& state) {
    grid.csvSeconds = timeIt(state, [] { return writeCsv(grid); });
}
void BM_GridNetcdf(benchmark::State& state) {
    grid.netcdfSeconds = timeIt(state, [] { return writeNetcdf(grid); });
}

// Reads a line such as "VmRSS:   1234 kB": stol skips the blanks and stops before the unit, giving
// 1234. Returns -1 when no line starts with the key.
long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return -1;
}

// The growth of the peak resident set during one NetCDF export, in bytes.
double peakBytesOfOneExport(Sweep& sweep) {
    {
        // The inner scope closes the stream, so the reset reaches the kernel before the baseline
        // is read.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5"; // resets the peak to the current resident set
    }
    const long before = statusKilobytes("VmRSS:");
    writeNetcdf(sweep);
    // Peak after minus resident size before: memory already held, the loaded results included,
    // cancels out. The kernel counts in units of 1024 bytes.
    return double(statusKilobytes("VmHWM:") - before) * 1024.0;
}

// The crop sweep's 24 million values at 4 bytes each come to about 96 MB.
double valueBytes(const Sweep& sweep) {
    return double(sweep.session->results().simulationData().values.size()) * sizeof(float);
}

} // namespace

// Fixed iteration counts keep the library from repeating these long exports to settle on a count
// of its own.
BENCHMARK(BM_CropCsv)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropNetcdf)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCsv)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridNetcdf)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    const bool prepared =
        prepare(crop, "crop-model.xml", "crop-sweep.sorvane",
                [](QByteArray& text) {
                    // A step 2,000 times finer here and 5 times finer below give 10,000 times the
                    // steps. The patterns must match the example's text exactly, since replace
                    // changes nothing when it finds no match.
                    text.replace("<Step>0.05</Step>", "<Step>0.000025</Step>");
                    text.replace("<Step>25</Step>", "<Step>5</Step>");
                }) &&
        prepare(grid, "field-model.xml", "field-grid.sorvane", [](QByteArray& text) {
            text.replace("<Step>2</Step>", "<Step>0.0002</Step>");
            text.replace("<RunLength>60</RunLength>", "<RunLength>50</RunLength>");
        });
    if (!prepared) {
        std::printf("the sweeps could not be run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave a time at 0; its goal is then skipped,
    // which also avoids a division by zero.
    if (crop.csvSeconds > 0 && crop.netcdfSeconds > 0) {
        const std::string what =
            "NetCDF export: " +
            std::to_string(crop.session->results().simulationData().nRowsOfData) +
            " rows x 3 outputs / the CSV export";
        sorvane::bench::reportGoal(what.c_str(), crop.netcdfSeconds / crop.csvSeconds, 1, true);
    }
    if (grid.csvSeconds > 0 && grid.netcdfSeconds > 0) {
        const std::string what =
            "NetCDF export of a 2 x 2 grid: " +
            std::to_string(grid.session->results().simulationData().nRowsOfData) +
            " rows x 3 outputs x 4 cells / the CSV export of the cells' sums, a value written";
        char detail[64];
        std::snprintf(detail, sizeof detail, "%.2f x the whole CSV export",
                      grid.netcdfSeconds / grid.csvSeconds);
        // The NetCDF file holds four cell values for each sum in the CSV, so the ratio is divided
        // by 4. With 6 s against 2 s, the detail shows 3.00 and the goal is judged on 0.75.
        sorvane::bench::reportGoal(what.c_str(), grid.netcdfSeconds / grid.csvSeconds / 4.0, 1,
                                   true, detail);
    }
    const double peak = peakBytesOfOneExport(crop);
    char detail[64];
    std::snprintf(detail, sizeof detail, "%.1f MB of %.0f MB", peak / 1e6, valueBytes(crop) / 1e6);
    sorvane::bench::reportGoal("NetCDF export: peak memory added / the value table",
                               peak / valueBytes(crop), 1, true, detail);
    return 0;
}
