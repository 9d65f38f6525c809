// Reading a model document of 100,000 objects and building its tree, against libxml2 parsing the
// same file with the same safe options and nothing else. Each side's result (the tree, the parsed
// document) is released outside the measured time; the document the reading parses and releases
// on its way is measured.
#include "document/ModelTreeBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

struct Fixture {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    Fixture() {
        path = dir.filePath("model.xml");
        QFile file(path);
        const QByteArray xml = generatedModel();
        bytes = xml.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

double parseSeconds = 0;
double buildSeconds = 0;

void BM_LibxmlParse(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(fixture().path);
    for (auto _ : state) {
        // From a descriptor, so the parse does not depend on the entity loader the project sets.
        const int fd = open(path.constData(), O_RDONLY);
        xmlDocPtr doc = fd < 0 ? nullptr
                               : xmlReadFd(fd, nullptr, nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOWARNING |
                                               XML_PARSE_NOERROR | XML_PARSE_COMPACT);
        if (fd >= 0)
            close(fd);
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        xmlFreeDoc(doc);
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
        state.ResumeTiming();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime() / 1e3; // reported in ms
            if (run.benchmark_name().rfind("BM_LibxmlParse", 0) == 0)
                parseSeconds = seconds;
            else if (run.benchmark_name().rfind("BM_ReadAndBuildTree", 0) == 0)
                buildSeconds = seconds;
        }
    }
};

} // namespace

// Medians of several single runs: each run is long, and the machine may be shared.
BENCHMARK(BM_LibxmlParse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_ReadAndBuildTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    xmlInitParser();
    fixture();
    // One build first, so neither measurement pays for growing the heap from nothing.
    { ModelTreeBuild warm = buildModelTree(fixture().path); }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (parseSeconds > 0 && buildSeconds > 0) {
        std::printf("model of %d objects (%.1f MB): read and build tree / libxml2 parse: %.2f "
                    "(target: at most 2)\n",
                    kObjects, fixture().bytes / 1e6, buildSeconds / parseSeconds);
    }
    return 0;
}
