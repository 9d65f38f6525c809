// Reading a model document of 100,000 objects and building its tree, against libxml2 parsing the
// same file with the same safe options and nothing else; and a model of levels nested 50,000
// deep against the same levels side by side. Each side's result (the tree, the parsed
// document) is released outside the measured time; whatever the reading makes and releases on
// its way is measured. Both sides get the same warm-up, the same repetitions and the median, and
// every repetition starts from the same heap (see mergeFreedBlocks). Both run on one thread, and
// the ratios are of the processor time each takes (the time in the kernel, reading the file and
// faulting pages in, included): on a shared machine the elapsed time of a half-second run also
// holds the time it waited for a core, which differed by half from one repetition to the next
// and moved the ratio between 0.92 and 1.43. The goal's ratio is of pairs timed back to back (see
// BM_BuildAgainstParse); the elapsed times are printed beside it.
#include "BenchMode.h"
#include "document/ModelTreeBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

using namespace sorvane;

namespace {

constexpr int kObjects = 100000;
constexpr int kComponentsPerLevel = 100;

// A model shaped like a real one: a root, levels under it, components in the levels, and two
// inputs and two outputs a component; four of every five objects are ports.
QByteArray generatedModel() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n";
    int made = 0;
    auto object = [&](const char* type, const QByteArray& id, const QByteArray& body) {
        xml += "  <object type=\"" + QByteArray(type) + "\" id=\"" + id + "\">\n" + body +
               "  </object>\n";
        ++made;
    };
    auto attribute = [](const char* name, const QByteArray& value) {
        return "    <attribute name=\"" + QByteArray(name) + "\" type=\"string\">" + value +
               "</attribute>\n";
    };
    auto relationship = [](const char* name, const char* type, const QByteArray& ids) {
        return "    <relationship name=\"" + QByteArray(name) + "\" type=\"" + QByteArray(type) +
               "\" idrefs=\"" + ids + "\"/>\n";
    };

    const int levels = kObjects / (5 * kComponentsPerLevel + 1);
    const int components = (kObjects - 1 - levels) / 5;
    QByteArray levelIds;
    for (int l = 0; l < levels; ++l)
        levelIds += (l ? " l" : "l") + QByteArray::number(l);
    object("QXLEVEL", "root",
           attribute("name", "World") + relationship("children", "0/0", levelIds));
    int component = 0;
    for (int l = 0; l < levels; ++l) {
        const QByteArray levelId = "l" + QByteArray::number(l);
        QByteArray children;
        const int first = component;
        for (int c = first; c < first + kComponentsPerLevel && c < components; ++c)
            children += (c > first ? " c" : "c") + QByteArray::number(c);
        object("QXLEVEL", levelId,
               attribute("name", "Level" + QByteArray::number(l)) +
                   relationship("parent", "1/1", "root") +
                   relationship("children", "0/0", children));
        for (; component < first + kComponentsPerLevel && component < components; ++component) {
            const QByteArray c = "c" + QByteArray::number(component);
            object("QXEXPRESSION", c,
                   attribute("name", "Pump" + QByteArray::number(component)) +
                       relationship("parent", "1/1", levelId) +
                       relationship("inputs", "0/0", c + "i0 " + c + "i1") +
                       relationship("outputs", "0/0", c + "o1 " + c + "o0"));
            for (int i = 0; i < 2; ++i)
                object("QXINPUT", c + "i" + QByteArray::number(i),
                       attribute("name", "rate" + QByteArray::number(i)) + attribute("value", "2") +
                           relationship("parent", "1/1", c));
            for (int o = 0; o < 2; ++o)
                object("QXOUTPUT", c + "o" + QByteArray::number(o),
                       attribute("name", "flow" + QByteArray::number(o)) +
                           attribute("varid", QByteArray::number(o + 1)) +
                           attribute("expression", "2 * rate0 + day") +
                           attribute("recordp", o ? "NO" : "YES") +
                           relationship("parent", "1/1", c));
        }
    }
    for (int t = 0; made < kObjects; ++t)
        object("QXTEMPLATE", "t" + QByteArray::number(t), attribute("name", "Template"));
    xml += "</database>\n";
    return xml;
}

// 50,000 levels, each holding one output: nested one in the next (deep) or all in the root
// (flat). The two files differ only in which level each level names as its parent.
constexpr int kChainLevels = 50000;

QByteArray levelsModel(bool deep) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n";
    QByteArray rootChildren;
    for (int l = 0; l < (deep ? 1 : kChainLevels); ++l)
        rootChildren += (l ? " l" : "l") + QByteArray::number(l);
    xml += "<object type=\"QXLEVEL\" id=\"root\"><attribute name=\"name\">World</attribute>"
           "<relationship name=\"children\" idrefs=\"" +
           rootChildren + "\"/></object>\n";
    for (int l = 0; l < kChainLevels; ++l) {
        const QByteArray id = "l" + QByteArray::number(l);
        const QByteArray parent = deep && l > 0 ? "l" + QByteArray::number(l - 1) : "root";
        const QByteArray child =
            deep && l + 1 < kChainLevels ? "l" + QByteArray::number(l + 1) : QByteArray();
        xml += "<object type=\"QXLEVEL\" id=\"" + id + "\"><attribute name=\"name\">L" +
               QByteArray::number(l) + "</attribute><relationship name=\"parent\" idrefs=\"" +
               parent + "\"/>" +
               (child.isEmpty() ? QByteArray()
                                : "<relationship name=\"children\" idrefs=\"" + child + "\"/>") +
               "<relationship name=\"outputs\" idrefs=\"" + id + "o\"/></object>\n" +
               "<object type=\"QXOUTPUT\" id=\"" + id +
               "o\"><attribute name=\"name\">flow</attribute><relationship name=\"parent\" "
               "idrefs=\"" +
               id + "\"/></object>\n";
    }
    xml += "</database>\n";
    return xml;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    explicit Fixture(const QByteArray& xml) {
        path = dir.filePath("model.xml");
        QFile file(path);
        bytes = xml.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

const Fixture& fixture() {
    static const Fixture f(generatedModel());
    return f;
}
const Fixture& chainFixture(bool deep) {
    static const Fixture flat(levelsModel(false));
    static const Fixture chain(levelsModel(true));
    return deep ? chain : flat;
}

// Every repetition of either side starts from the same warm heap. glibc's own policies would make
// one side pay for what the other, or the previous repetition, left behind:
// - it hands the top of the heap back to the system once a free leaves more than its trim
//   threshold there, a threshold it raises as it sees large blocks freed; so whether a
//   repetition page-faults its memory in again depends on what ran before it (libxml2's parse
//   ran at 205 ms with no faults or at 290 ms with 50,000, depending on the tree builder's code
//   run before it). Fixed thresholds keep freed memory in the heap for the whole run.
// - it keeps small freed blocks on fast lists and merges them all at the next large request: the
//   merge of the million blocks a repetition released in its pause landed in whichever timed run
//   asked first (libxml2's parse took 220 ms on some repetitions and 460 ms on others, and its
//   median flipped between the two). Merging them after every release, outside the timing,
//   removes that. Setting the fast-list limit to its default changes nothing else: glibc merges
//   the lists whenever the limit is set.
void keepHeapWarm() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest glibc accepts
#endif
}

void mergeFreedBlocks() {
#ifdef __GLIBC__
    mallopt(M_MXFAST, 64 * sizeof(size_t) / 4);
#endif
}

xmlDocPtr parseWithLibxml(const QByteArray& path) {
    // From a descriptor, so the parse does not depend on the entity loader the project sets.
    const int fd = open(path.constData(), O_RDONLY);
    if (fd < 0)
        return nullptr;
    xmlDocPtr doc =
        xmlReadFd(fd, nullptr, nullptr,
                  XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT);
    close(fd);
    return doc;
}

double parseSeconds = 0;
double buildSeconds = 0;
double parseElapsed = 0;
double buildElapsed = 0;
double flatSeconds = 0;
double deepSeconds = 0;

void BM_LibxmlParse(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(fixture().path);
    for (auto _ : state) {
        xmlDocPtr doc = parseWithLibxml(path);
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        xmlFreeDoc(doc);
        mergeFreedBlocks();
        state.ResumeTiming();
    }
}

void BM_ReadAndBuildTree(benchmark::State& state) {
    for (auto _ : state) {
        ModelTreeBuild build = buildModelTree(fixture().path);
        if (!build.built() || build.tree.topLevelNodes().empty()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(build.tree.rootNode());
        state.PauseTiming();
        build = ModelTreeBuild();
        mergeFreedBlocks();
        state.ResumeTiming();
    }
}

// The processor time of this thread.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The goal's figure: each repetition times one parse and one build back to back, the first of
// the two taking turns, and keeps their ratio; the figure is the median of those ratios. Timed
// one side after the other, as the two benchmarks above are, a change in the machine's load
// between them moved the ratio of their medians (1.17 to 1.89 in six runs under the same load);
// a pair shares what the machine does in that second.
std::vector<double> pairRatios;

void BM_BuildAgainstParse(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(fixture().path);
    for (auto _ : state) {
        const auto parse = [&] {
            const double start = threadSeconds();
            xmlDocPtr doc = parseWithLibxml(path);
            const double seconds = threadSeconds() - start;
            xmlFreeDoc(doc);
            mergeFreedBlocks();
            return doc ? seconds : 0.0;
        };
        const auto build = [&] {
            const double start = threadSeconds();
            ModelTreeBuild tree = buildModelTree(fixture().path);
            const double seconds = threadSeconds() - start;
            const bool built = tree.built() && !tree.tree.topLevelNodes().empty();
            tree = ModelTreeBuild();
            mergeFreedBlocks();
            return built ? seconds : 0.0;
        };
        double parseTime = 0, buildTime = 0;
        if (pairRatios.size() % 2 == 0) {
            parseTime = parse();
            buildTime = build();
        } else {
            buildTime = build();
            parseTime = parse();
        }
        if (parseTime <= 0 || buildTime <= 0) {
            state.SkipWithError("parse or build failed");
            break;
        }
        pairRatios.push_back(buildTime / parseTime);
    }
}

using sorvane::bench::median;

// Reading, building and freeing the tree of the 50,000 levels, deep or flat.
void BM_LevelsTree(benchmark::State& state) {
    const Fixture& model = chainFixture(state.range(0) != 0);
    for (auto _ : state) {
        ModelTreeBuild build = buildModelTree(model.path);
        if (!build.built() || build.tree.topLevelNodes().empty()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(build.tree.rootNode());
        build = ModelTreeBuild();
        state.PauseTiming();
        mergeFreedBlocks();
        state.ResumeTiming();
    }
}

class RatioReporter : public sorvane::bench::PlainConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        PlainConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedCPUTime() / 1e3; // reported in ms
            const double elapsed = run.GetAdjustedRealTime() / 1e3;
            if (run.benchmark_name().rfind("BM_LibxmlParse", 0) == 0) {
                parseSeconds = seconds;
                parseElapsed = elapsed;
            } else if (run.benchmark_name().rfind("BM_ReadAndBuildTree", 0) == 0) {
                buildSeconds = seconds;
                buildElapsed = elapsed;
            }
            if (run.benchmark_name().rfind("BM_LevelsTree/0", 0) == 0)
                flatSeconds = seconds;
            else if (run.benchmark_name().rfind("BM_LevelsTree/1", 0) == 0)
                deepSeconds = seconds;
        }
    }
};

} // namespace

// Medians of several single runs: each run is long, and the machine may be shared.
BENCHMARK(BM_LibxmlParse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(sorvane::bench::scaled(7, 3));
BENCHMARK(BM_ReadAndBuildTree)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(sorvane::bench::scaled(7, 3));
BENCHMARK(BM_BuildAgainstParse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(sorvane::bench::scaled(9, 3));
BENCHMARK(BM_LevelsTree)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(sorvane::bench::scaled(7, 3));

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    keepHeapWarm();
    xmlInitParser();
    fixture();
    chainFixture(false);
    chainFixture(true);
    // One run of each side first, so neither measurement pays for growing the heap from nothing.
    xmlFreeDoc(parseWithLibxml(QFile::encodeName(fixture().path)));
    { ModelTreeBuild warm = buildModelTree(fixture().path); }
    mergeFreedBlocks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (parseSeconds > 0 && buildSeconds > 0 && !pairRatios.empty()) {
        char what[96];
        char detail[192];
        std::snprintf(what, sizeof what,
                      "model of %d objects (%.1f MB): read and build tree / libxml2 parse",
                      kObjects, fixture().bytes / 1e6);
        const auto [lowest, highest] = std::minmax_element(pairRatios.begin(), pairRatios.end());
        std::snprintf(detail, sizeof detail,
                      "median of %zu pairs (%.2f to %.2f); medians apart %.0f ms / %.0f ms of "
                      "processor time (%.2f), elapsed %.0f ms / %.0f ms (%.2f)",
                      pairRatios.size(), *lowest, *highest, buildSeconds * 1e3, parseSeconds * 1e3,
                      buildSeconds / parseSeconds, buildElapsed * 1e3, parseElapsed * 1e3,
                      buildElapsed / parseElapsed);
        sorvane::bench::reportGoal(what, median(pairRatios), 1.5, true, detail);
    }
    if (flatSeconds > 0 && deepSeconds > 0) {
        char what[96];
        std::snprintf(what, sizeof what,
                      "%d levels nested one in the next / the same levels side by side",
                      kChainLevels);
        sorvane::bench::reportGoal(what, deepSeconds / flatSeconds, 1.2, true,
                                   "a walk up the tree per link made it grow with the depth");
    }
    return 0;
}
