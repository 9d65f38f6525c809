// Drawing the 3-D frame of a 200 × 200 grid with 4 lit translucent surfaces (about 320,000
// triangles) with labels, numbered axes and the legend, against drawing the same triangles from the
// same buffer with no lighting, blending, polygon offset or labels, in the same run. Needs a
// display (xvfb-run -a). The two alternate over several rounds, and the ratio reported is the
// median of the rounds' ratios, so that a shared, loaded machine slows both sides of each ratio
// alike. The full frame is measured with the lighting program and, for comparison, with the
// fixed-function pipeline. Then the same for a 10,000 × 10,000 slice as the view shows it,
// thinned for the 800 × 600 frame: its full frame against the bare triangles of its thinned mesh.
// The GL entry points first: Qt's own GL header hides the buffer-object prototypes otherwise.
#include "BenchMode.h"
#include "render/GLHeaders.h"

#include "render/OffscreenTarget.h"
#include "render/Plot3DRenderer.h"
#include "render/ViewMath.h"
#include "results/PlotSetup.h"
#include "results/SimulationData.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

constexpr int kEdges = 200;
constexpr int kSurfaces = 4;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

float height(int surface, int i, int k) {
    return 0.2f * surface + 0.15f * std::sin(0.05f * i) * std::cos(0.07f * k) + 0.2f;
}

// Flat-shaded triangles in the normal-then-position layout, two a quad.
std::vector<float> surfaces() {
    std::vector<float> data;
    const int quads = kEdges - 1;
    data.reserve(size_t{kSurfaces} * quads * quads * 36);
    const auto coordinate = [quads](int i) { return i / (quads * 0.5f) - 1.0f; };
    const auto addTriangle = [&data](const float* p, const float* q, const float* r) {
        const float a[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        const float b[3] = {q[0] - r[0], q[1] - r[1], q[2] - r[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n)
            c /= length;
        for (const float* v : {p, q, r})
            data.insert(data.end(), {n[0], n[1], n[2], v[0], v[1], v[2]});
    };
    for (int s = 0; s < kSurfaces; ++s) {
        for (int i = 0; i < quads; ++i) {
            for (int k = 0; k < quads; ++k) {
                const float p00[3] = {coordinate(i), height(s, i, k), coordinate(k)};
                const float p01[3] = {coordinate(i), height(s, i, k + 1), coordinate(k + 1)};
                const float p11[3] = {coordinate(i + 1), height(s, i + 1, k + 1),
                                      coordinate(k + 1)};
                const float p10[3] = {coordinate(i + 1), height(s, i + 1, k), coordinate(k)};
                addTriangle(p00, p01, p11);
                addTriangle(p00, p11, p10);
            }
        }
    }
    return data;
}

// The vertex data the view gets for a 10,000 × 10,000 slice of one output in an 800 × 600 frame.
std::vector<float> thinnedLargeSlice() {
    constexpr uint32_t edges = 10000;
    std::vector<IndependentVariable> independent(2);
    for (IndependentVariable& v : independent) {
        v.setStep(1.0f);
        v.setStridesPerCycle(edges);
    }
    independent[0].setName(QStringLiteral("/Field/rate"));
    independent[0].setStride(edges);
    independent[0].setFunction(1);
    independent[1].setName(QStringLiteral("day"));
    independent[1].setStride(1);
    independent[1].setFunction(2);
    const std::vector<PlotSurfaceChoice> dependent{
        PlotSurfaceChoice{QStringLiteral("World/out"), true, 1.0f, {}}};
    SimulationData data;
    data.nRowsOfData = edges * edges;
    data.nColumns = 1;
    data.rowsRead = data.nRowsOfData;
    data.values.resize(size_t{data.nRowsOfData});
    for (size_t n = 0; n < data.values.size(); ++n)
        data.values[n] = height(0, int(n / edges / 50), int(n % edges / 50));
    data.yMax.assign(1, 1.0f);
    PlotSetup setup = computePlotSetup({independent, dependent, &data},
                                       PlotResolution{uint32_t(kWidth), uint32_t(kHeight)});
    return std::move(setup.geometry.vertices);
}

// Numbered axes, titles and a legend of four outputs, as the window draws them.
PlotAnnotation annotation() {
    PlotAnnotation a;
    a.present = true;
    a.hasDepth = true;
    a.horizontal = {QStringLiteral("day"), QStringLiteral("day"), 1.0, 365.0, -1.0, 1.0};
    a.depth = {QStringLiteral("/Field/rate"), QStringLiteral("rate"), 0.5, 3.0, -1.0, 1.0};
    a.value = {QStringLiteral("value"), QStringLiteral("value"), 0.0, 0.75, 0.0, 1.0};
    a.legend = {{QStringLiteral("flow"), 1.0f, {1, 0, 0, 0.9f}},
                {QStringLiteral("pressure"), 10.0f, {1, 1, 0, 0.9f}},
                {QStringLiteral("level"), 1.0f, {0, 1, 0, 0.9f}},
                {QStringLiteral("yield"), 1.0f, {0, 1, 1, 0.9f}}};
    return a;
}

struct Scene {
    // First, so that the renderer lets go of its GL objects while the context still exists.
    OffscreenTarget target{QSize(kWidth, kHeight)};
    Plot3DRenderer renderer;
    uint32_t verticesPerSurface = 0;
    uint32_t surfaceCount = kSurfaces;
    bool ready = false;

    Scene() : Scene(surfaces(), kSurfaces) {}

    Scene(const std::vector<float>& data, uint32_t surfaceCount) : surfaceCount(surfaceCount) {
        if (!target.isReady() || data.empty())
            return;
        renderer.prepareOpenGL();
        renderer.camera() = standardCamera();
        renderer.setYRotation(30.0f);
        renderer.setLightHeight(2.0f);
        renderer.setLabels({QStringLiteral("day"), QStringLiteral("/Field/rate")});
        verticesPerSurface = static_cast<uint32_t>(data.size() / 6 / surfaceCount);
        std::vector<SurfaceRange> ranges;
        for (uint32_t s = 0; s < surfaceCount; ++s)
            ranges.push_back({s * verticesPerSurface, verticesPerSurface});
        renderer.setSurfaces(data.data(), static_cast<uint32_t>(data.size()), ranges);
        renderer.setColors({{1, 0, 0, 0.9f}, {1, 1, 0, 0.9f}, {0, 1, 0, 0.9f}, {0, 1, 1, 0.9f}});
        renderer.setAnnotation(annotation());
        ready = true;
    }

    ~Scene() { renderer.releaseResources(); }

    // The same triangles, plain: positions only, one colour, no light, no blending, no polygon
    // offset, no labels.
    void drawBare() {
        renderer.resizeGL(kWidth, kHeight);
        renderer.updateModelView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.updateProjection();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        // The full frame leaves the fill offset on; the bare triangles must not depend on what
        // ran before them.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBindBuffer(GL_ARRAY_BUFFER, renderer.bufferName());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verticesPerSurface * surfaceCount));
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }

    void drawFull(Plot3DRenderer::SurfaceLighting lighting, bool numbers = true) {
        renderer.setSurfaceLighting(lighting);
        renderer.setDecorationsShown(numbers);
        renderer.drawRect(kWidth, kHeight);
    }
};

Scene* scene = nullptr;

constexpr int kRounds = 7;

enum class Drawing { Bare, Program, ProgramWithoutNumbers, FixedFunction };

void drawOnce(Drawing drawing) {
    switch (drawing) {
    case Drawing::Bare:
        scene->drawBare();
        break;
    case Drawing::Program:
        scene->drawFull(Plot3DRenderer::SurfaceLighting::Program);
        break;
    case Drawing::ProgramWithoutNumbers:
        scene->drawFull(Plot3DRenderer::SurfaceLighting::Program, false);
        break;
    case Drawing::FixedFunction:
        scene->drawFull(Plot3DRenderer::SurfaceLighting::FixedFunction);
        break;
    }
}

void BM_Frame(benchmark::State& state, Drawing drawing) {
    // One frame first, so that no round pays for a state change or a compile.
    drawOnce(drawing);
    glFinish();
    for (auto _ : state) {
        drawOnce(drawing);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

const char* drawingName(Drawing drawing) {
    switch (drawing) {
    case Drawing::Bare:
        return "BM_BareTriangles";
    case Drawing::Program:
        return "BM_FullFrame";
    case Drawing::ProgramWithoutNumbers:
        return "BM_FullFrameWithoutNumbers";
    case Drawing::FixedFunction:
        return "BM_FullFrameFixedFunction";
    }
    return "";
}

// Seconds a frame, per drawing, one entry a round.
std::map<std::string, std::vector<double>> roundSeconds;

class RatioReporter : public sorvane::bench::PlainConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        PlainConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            roundSeconds[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime() /
                                                                   1e3); // reported in ms
        }
    }
};

using sorvane::bench::median;

// The median over the rounds of full / bare, each round's pair measured back to back.
double medianRatio(const std::vector<double>& full, const std::vector<double>& bare) {
    std::vector<double> ratios;
    for (size_t i = 0; i < full.size() && i < bare.size(); ++i)
        if (bare[i] > 0)
            ratios.push_back(full[i] / bare[i]);
    return median(ratios);
}

void registerRounds(const std::string& prefix, bool withFixedFunction) {
    for (int round = 0; round < kRounds; ++round) {
        for (Drawing drawing : {Drawing::Bare, Drawing::Program, Drawing::ProgramWithoutNumbers,
                                Drawing::FixedFunction}) {
            if (drawing != Drawing::Bare && drawing != Drawing::Program && !withFixedFunction)
                continue;
            const std::string name =
                prefix + drawingName(drawing) + "/round:" + std::to_string(round);
            benchmark::RegisterBenchmark(name.c_str(), BM_Frame, drawing)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(drawing == Drawing::FixedFunction ? 1.0 : 0.5)
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    {
        Scene s;
        if (!s.ready) {
            std::fprintf(stderr, "No OpenGL context (run under xvfb-run -a).\n");
            return 1;
        }
        scene = &s;
        registerRounds("", true);
        benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_");
        const double triangles = double(s.verticesPerSurface) * kSurfaces / 3;
        s.renderer.setSurfaceLighting(Plot3DRenderer::SurfaceLighting::Program);
        const std::vector<double>& bare = roundSeconds[drawingName(Drawing::Bare)];
        const std::vector<double>& full = roundSeconds[drawingName(Drawing::Program)];
        const std::vector<double>& fixed = roundSeconds[drawingName(Drawing::FixedFunction)];
        char what[160];
        std::snprintf(what, sizeof what,
                      "3-D frame, %.0f triangles at %d x %d, %s lighting: full / bare", triangles,
                      kWidth, kHeight,
                      s.renderer.surfaceLightingInUse() == Plot3DRenderer::SurfaceLighting::Program
                          ? "program"
                          : "fixed-function (the program was refused)");
        char detail[96];
        std::snprintf(detail, sizeof detail, "medians of %zu rounds: full %.1f fps, bare %.1f fps",
                      std::min(full.size(), bare.size()), 1.0 / median(full), 1.0 / median(bare));
        sorvane::bench::reportGoal(what, medianRatio(full, bare), 1.3, true, detail);
        const std::vector<double>& plain =
            roundSeconds[drawingName(Drawing::ProgramWithoutNumbers)];
        if (!plain.empty())
            std::printf("the same frame without the axes' numbers, titles and legend: %.1f fps; "
                        "full / bare: %.2f\n",
                        1.0 / median(plain), medianRatio(plain, bare));
        if (!fixed.empty())
            std::printf("fixed-function lighting for comparison: %.1f fps; full / bare: %.2f\n",
                        1.0 / median(fixed), medianRatio(fixed, bare));
        scene = nullptr;
    }

    // The 10,000 × 10,000 slice: its thinned mesh, drawn in a context of its own.
    Scene large(thinnedLargeSlice(), 1);
    if (!large.ready) {
        std::fprintf(stderr, "The thinned 10,000 x 10,000 slice could not be drawn.\n");
        return 1;
    }
    scene = &large;
    registerRounds("Large", false);
    benchmark::RunSpecifiedBenchmarks(&reporter, "^Large");
    const std::vector<double>& bare =
        roundSeconds[std::string("Large") + drawingName(Drawing::Bare)];
    const std::vector<double>& full =
        roundSeconds[std::string("Large") + drawingName(Drawing::Program)];
    char what[160];
    std::snprintf(what, sizeof what,
                  "3-D frame of a 10000 x 10000 slice thinned to %.0f triangles at %d x %d: full / "
                  "bare",
                  double(large.verticesPerSurface) / 3, kWidth, kHeight);
    char detail[96];
    std::snprintf(detail, sizeof detail, "medians of %zu rounds: full %.1f fps, bare %.1f fps",
                  std::min(full.size(), bare.size()), 1.0 / median(full), 1.0 / median(bare));
    sorvane::bench::reportGoal(what, medianRatio(full, bare), 1.5, true, detail);
    scene = nullptr;
    return 0;
}
