// Reading a results file of 2,000,000 rows with 3 leading and 20 response fields (about 400 MB)
// on one thread and on every core, each against `cat` of the same file into /dev/null; then the
// peak memory of a reading against the rows × columns × 4 bytes of its data. Then the same for a
// file of a billion values (10,000,000 rows of 100 short fields, about 4.1 GB, 4 GB of floats)
// when the disk and the memory have room for it, skipped with a note otherwise.
#include "BenchMode.h"
#include "common/MemoryLimits.h"
#include "results/ResultsFileReader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorvane;

namespace {

// The row count is also what each timed reading must report back, so the file and the check change
// together. At 20 response fields of 4 bytes the data comes to 160 MB.
constexpr uint32_t rows = 2'000'000;
// Must equal the number of names writeHeader puts before v0 (s1, s2 and day), since the reader is
// told this count for both files.
constexpr uint32_t leading = 3;
constexpr uint32_t columns = 20;

// The process id keeps two runs at the same time from sharing a file. Every call gives the same
// path, so the writers and the readers find each other without passing it around.
std::string filePath() {
    return (QDir::tempPath() + QStringLiteral("/sorvane-results-bench-%1.txt").arg(::getpid()))
        .toStdString();
}

void writeHeader(std::FILE* file, uint32_t columnCount) {
    std::string header = "s1\ts2\tday";
    for (uint32_t j = 0; j < columnCount; ++j)
        header += "\tv" + std::to_string(j);
    header += "\n";
    std::fputs(header.c_str(), file);
}

void writeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    writeHeader(file, columns);
    std::string line;
    char number[32];
    for (uint32_t r = 0; r < rows; ++r) {
        line.clear();
        line += "0.5\t";
        // The row number is split into blocks of 1000: row 2500 gets 2 in the second field and day
        // 501 in the third, so the day runs from 1 to 1000 in each block.
        line += std::to_string(r / 1000);
        line += "\t";
        line += std::to_string(r % 1000 + 1);
        for (uint32_t j = 0; j < columns; ++j) {
            // The unsigned products may wrap, which is well defined and gives the same file on
            // every run. The remainder stays below 10,000,000, so fields run from 0.000 to
            // 9999.999; row 1, column 0 gives 7919, written as 7.919.
            const uint32_t v = (r * 7919u + j * 104729u) % 10'000'000u;
            // to_chars writes no terminating zero, so its end pointer marks where the point and
            // the decimals go on. The longest field takes 8 of the 32 characters.
            auto end = std::to_chars(number, number + sizeof number, v / 1000).ptr;
            *end++ = '.';
            // The three decimals are written one by one to keep their leading zeros: 5007 becomes
            // 5 and 007, where a plain conversion of the remainder would give 5.7.
            const uint32_t fraction = v % 1000;
            *end++ = char('0' + fraction / 100);
            *end++ = char('0' + fraction / 10 % 10);
            *end++ = char('0' + fraction % 10);
            line += '\t';
            line.append(number, end);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
}

// The billion-value file: short fields ("d.d"), so that it stays about 4 GB on disk.
constexpr uint32_t billionRows = 10'000'000;
constexpr uint32_t billionColumns = 100;
// An upper bound for the size. The 14 bytes are 4 for the first field and its tab, up to 4 digits,
// a tab, up to 4 digits of the day and the newline; each response field adds a tab and three
// characters. That makes 414 bytes a row, or 4.14 GB.
constexpr double billionFileBytes = double(billionRows) * (14 + 4.0 * billionColumns);

// False means the file could not be opened or is incomplete; in the second case what was written
// stays on disk for the caller to remove.
bool writeBillionFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    writeHeader(file, billionColumns);
    std::string line;
    bool written = true;
    for (uint32_t r = 0; r < billionRows && written; ++r) {
        line.clear();
        line += "0.5\t";
        line += std::to_string(r / 1000);
        line += "\t";
        line += std::to_string(r % 1000 + 1);
        for (uint32_t j = 0; j < billionColumns; ++j) {
            // Below 100, so two digits always suffice and each field has the same width: 19
            // becomes 1.9 and 7 becomes 0.7.
            const uint32_t v = (r * 7919u + j * 104729u) % 100u;
            line += '\t';
            line += char('0' + v / 10);
            line += '.';
            line += char('0' + v % 10);
        }
        line += '\n';
        // A short write, as on a full disk, ends the loop at once through its condition.
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // fclose comes first so that the file is closed even after a failed write. It also flushes the
    // last buffered bytes, and a failure there counts as a failed file.
    return std::fclose(file) == 0 && written;
}

// The key includes its colon. stol skips the blanks after it and stops before the unit. A missing
// key gives -1, which noRoomForBillion turns into a negative amount, so the large file is skipped.
long meminfoKilobytes(const char* key) {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

// Why the billion-value file cannot be read here, or nothing when it can: the disk must hold the
// file and the memory its data, the reading's own buffers and the file in the page cache (so
// that cat and the reader both read memory, not the disk).
std::string noRoomForBillion(const std::string& path) {
    // The file does not exist yet, so its folder is examined instead.
    const std::string folder = path.substr(0, path.rfind('/'));
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        return "the temporary folder cannot be examined";
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Doubles keep the
    // product from overflowing.
    const double diskFree = double(disk.f_bavail) * double(disk.f_frsize);
    if (diskFree < billionFileBytes + 2e9)
        return "the disk has " + std::to_string(long(diskFree / 1e9)) + " GB free";
    const double dataBytes = double(billionRows) * billionColumns * 4;
    const double available = double(meminfoKilobytes("MemAvailable:")) * 1024.0;
    // About 4.14 GB for the cached file, 5 GB for the reading and 2 GB to spare, so 11.14 GB in
    // all. The factor 1.25 is the same as the peak memory goal in readBillion.
    if (available < billionFileBytes + 1.25 * dataBytes + 2e9)
        return "the memory has " + std::to_string(long(available / 1e9)) + " GB available";
    if (const auto refusal =
            MemoryLimits::ofThisMachine().refuseResults(billionRows, billionColumns))
        return refusal->toStdString();
    return {};
}

// The fastest pass of each benchmark in seconds, not the mean the library reports. They are filled
// while the benchmarks run, so main may divide them only afterwards.
double catSeconds = 0;
double oneThreadSeconds = 0;
double allThreadsSeconds = 0;

// Waits for the child to end, so a caller's timing covers starting the process as well as reading
// the file.
void catIntoNull(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"cat", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, const_cast<char* const*>(argv), environ) ==
        0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Hands each pass's time to the library and returns the shortest, which is the one least disturbed
// by other work on the machine.
template <typename Work> double timeIt(benchmark::State& state, Work work) {
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    return best;
}

void BM_Cat(benchmark::State& state) {
    const std::string path = filePath();
    catSeconds = timeIt(state, [&] { catIntoNull(path); });
}

// A thread count of 0 stands for every core. The result is released inside the timed work, so
// freeing its memory is part of the measured time.
void read(benchmark::State& state, unsigned threads, double& seconds) {
    const ResultsFileReader reader(QString::fromStdString(filePath()));
    ResultsFileReader::Options options;
    options.threads = threads;
    seconds = timeIt(state, [&] {
        auto data = reader.getSimulationData(leading, rows, columns, options);
        // A reading that stops early would look fast, so the row count has to match the whole
        // file.
        if (!data || data->rowsRead != rows)
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(data);
    });
}

void BM_ReadOneThread(benchmark::State& state) {
    read(state, 1, oneThreadSeconds);
}
void BM_ReadAllCores(benchmark::State& state) {
    read(state, 0, allThreadsSeconds);
}

long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

// The growth of the peak resident set during one parallel reading, in bytes.
double peakBytesOfOneReading() {
    const ResultsFileReader reader(QString::fromStdString(filePath()));
    {
        // The inner block closes the stream, so the reset takes effect before the starting size is
        // read. Without it VmHWM would still hold the peak of the earlier timed readings.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5"; // resets the peak to the current resident set
    }
    const long before = statusKilobytes("VmRSS:");
    {
        auto data = reader.getSimulationData(leading, rows, columns);
        benchmark::DoNotOptimize(data);
    }
    // The data is already freed here, but the high-water mark keeps the largest size reached.
    const long peak = statusKilobytes("VmHWM:");
    return double(peak - before) * 1024.0;
}

// Gives -1 as soon as one pass fails and skips the rest; a measured time is not negative, so
// callers can tell the two apart.
double bestOf(int times, const std::function<bool()>& work) {
    double best = 1e30;
    for (int i = 0; i < times; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!work())
            return -1;
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The billion-value file, timed by hand: each reading takes tens of seconds.
void readBillion(unsigned cores) {
    const std::string path = filePath();
    if (const std::string why = noRoomForBillion(path); !why.empty()) {
        std::printf("results file of 1e9 values: skipped, no room for it (%s)\n", why.c_str());
        return;
    }
    if (!writeBillionFile(path)) {
        std::remove(path.c_str());
        std::printf("results file of 1e9 values: skipped, the file could not be written\n");
        return;
    }
    catIntoNull(path);
    const ResultsFileReader reader(QString::fromStdString(path));
    // The data goes out of scope on return, so the 4 GB of one reading are not held during the
    // next.
    const auto readWith = [&](unsigned threads) {
        ResultsFileReader::Options options;
        options.threads = threads;
        auto data = reader.getSimulationData(leading, billionRows, billionColumns, options);
        const bool complete = data && data->rowsRead == billionRows;
        benchmark::DoNotOptimize(data);
        return complete;
    };
    const double cat = bestOf(3, [&] {
        catIntoNull(path);
        return true;
    });
    const double one = bestOf(1, [&] { return readWith(1); });
    const double all = bestOf(2, [&] { return readWith(0); });
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = statusKilobytes("VmRSS:");
    readWith(0);
    const double peak = double(statusKilobytes("VmHWM:") - before) * 1024.0;
    // Removed before the results are checked, so a failed reading does not leave 4 GB behind
    // either.
    std::remove(path.c_str());
    if (one < 0 || all < 0) {
        std::printf("results file of 1e9 values: the reading failed\n");
        return;
    }
    const double dataBytes = double(billionRows) * billionColumns * 4;
    std::printf("results file of 1e9 values (%.1f GB): cat %.2f s\n", billionFileBytes / 1e9, cat);
    sorvane::bench::reportGoal("results file of 1e9 values: one thread / cat", one / cat, 30, true);
    const std::string allCores =
        "results file of 1e9 values: " + std::to_string(cores) + " cores / cat";
    sorvane::bench::reportGoal(allCores.c_str(), all / cat, 4, true, "the goal is for 16 cores");
    sorvane::bench::reportGoal("results file of 1e9 values: peak memory / data", peak / dataBytes,
                               1.25, true);
}

} // namespace

// UseManualTime makes the library take the times timeIt sets instead of its own clock.
BENCHMARK(BM_Cat)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneThread)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllCores)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::string path = filePath();
    writeFile(path);
    catIntoNull(path); // into the page cache before anything is timed

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Needs the file, so it runs before the removal below.
    const double peak = peakBytesOfOneReading();
    benchmark::Shutdown();
    // The large file uses the same path, so the first must be finished with before readBillion
    // starts.
    std::remove(path.c_str());

    const double dataBytes = double(rows) * columns * 4;
    // hardware_concurrency may return 0 when the count is unknown. The number only labels the
    // results; the readings get 0 threads instead.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    sorvane::bench::reportGoal("results file: one thread / cat", oneThreadSeconds / catSeconds, 30,
                               true);
    const std::string allCores = "results file: " + std::to_string(cores) + " cores / cat";
    sorvane::bench::reportGoal(allCores.c_str(), allThreadsSeconds / catSeconds, 4, true,
                               "the goal is for 16 cores");
    char detail[96];
    std::snprintf(detail, sizeof detail, "%.0f MB of %.0f MB; a fixed buffer besides", peak / 1e6,
                  dataBytes / 1e6);
    sorvane::bench::reportGoal("results file: peak memory / data", peak / dataBytes, 1.25, true,
                               detail);
    if (sorvane::bench::quick())
        std::printf("results file of 1e9 values: skipped in the short run\n");
    else
        readBillion(cores);
    return 0;
}
