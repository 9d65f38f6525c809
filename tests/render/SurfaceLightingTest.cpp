// The 3-D surfaces drawn by the lighting program and by the fixed-function pipeline must give the
// same picture: front and back sides, light from above and below, translucency, the axes lying on
// a surface and surfaces crossing (the polygon offset), in a framebuffer object and in a shown
// view.
#include "PlotFixtures.h"
#include "render/GLHeaders.h"
#include "render/OffscreenTarget.h"
#include "render/OpenGLPlotView.h"
#include "render/Plot3DRenderer.h"
#include "render/SurfaceLightingProgram.h"
#include "render/ViewControls.h"
#include "render/ViewMath.h"
#include "support/LogCapture.h"
#include "support/RenderCounter.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

namespace sorvane {
namespace {

using Lighting = Plot3DRenderer::SurfaceLighting;

// A rippled surface over −1 … 1 in the plot geometry's layout: two triangles a quad, each with
// its own normal from the cross product of its edges, counter-clockwise seen from above.
std::vector<float> rippledSurface(int quads, float base, float amplitude) {
    std::vector<float> data;
    const auto coordinate = [quads](int i) { return i / (quads * 0.5f) - 1.0f; };
    const auto point = [&](int i, int k) {
        const float x = coordinate(i), z = coordinate(k);
        return std::array<float, 3>{x, base + amplitude * std::sin(3.0f * x) * std::cos(2.0f * z),
                                    z};
    };
    const auto triangle = [&data](const auto& p, const auto& q, const auto& r) {
        const float a[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        const float b[3] = {q[0] - r[0], q[1] - r[1], q[2] - r[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n)
            c /= length;
        for (const auto& v : {p, q, r})
            data.insert(data.end(), {n[0], n[1], n[2], v[0], v[1], v[2]});
    };
    for (int i = 0; i < quads; ++i) {
        for (int k = 0; k < quads; ++k) {
            triangle(point(i, k), point(i, k + 1), point(i + 1, k + 1));
            triangle(point(i, k), point(i + 1, k + 1), point(i + 1, k));
        }
    }
    return data;
}

struct Scene {
    const char* name;
    float lightHeight;
    float yRotation;
    double eyeY;    // the eye's height; below 0 the undersides face the viewer
    double targetY; // the height the eye looks at
};

// Two translucent surfaces: a flat one at height 0 on which the axes lie, and a rippled one.
void setUpPlot(Plot3DRenderer& renderer, const Scene& scene) {
    std::vector<float> data = test::flatSurface3D(8, 0.0f);
    const uint32_t flatVertices = static_cast<uint32_t>(data.size() / 6);
    const std::vector<float> rippled = rippledSurface(24, 0.45f, 0.3f);
    data.insert(data.end(), rippled.begin(), rippled.end());
    const uint32_t rippledVertices = static_cast<uint32_t>(rippled.size() / 6);
    renderer.camera() = standardCamera();
    renderer.camera().viewPos.y = scene.eyeY;
    renderer.camera().viewDir.y = scene.targetY;
    renderer.camera().viewWidth = 0; // a new size for the first frame
    renderer.camera().viewHeight = 0;
    renderer.setYRotation(scene.yRotation);
    renderer.setLightHeight(scene.lightHeight);
    renderer.setSurfaces(
        data.data(), static_cast<uint32_t>(data.size()),
        std::vector<SurfaceRange>{{0, flatVertices}, {flatVertices, rippledVertices}});
    renderer.setColors({{0.2f, 0.6f, 1.0f, 0.9f}, {1.0f, 0.5f, 0.1f, 0.9f}});
}

// Pixels whose channels differ by more than the tolerance.
int differingPixels(const QImage& a, const QImage& b, int tolerance) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance ||
                std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance)
                ++differing;
        }
    }
    return differing;
}

int litPixels(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += (image.pixel(x, y) & 0xffffff) != 0;
    return lit;
}

// A context of its own with a framebuffer object to draw into.
class Offscreen {
public:
    static constexpr int kSize = 320;

    bool ready() const { return target_.isReady(); }

    // One frame of a fresh renderer, lit the given way.
    QImage draw(const Scene& scene, Lighting lighting, Lighting* inUse = nullptr) {
        Plot3DRenderer renderer;
        renderer.setSurfaceLighting(lighting);
        renderer.prepareOpenGL();
        setUpPlot(renderer, scene);
        if (inUse)
            *inUse = renderer.surfaceLightingInUse();
        renderer.drawRect(kSize, kSize);
        QImage image = target_.image().convertToFormat(QImage::Format_RGB32);
        renderer.releaseResources();
        return image;
    }

private:
    OffscreenTarget target_{QSize(kSize, kSize)};
};

const Scene kScenes[] = {
    {"light above", 2.0f, 30.0f, 1.0, -2.0},
    {"light below", -5.0f, 30.0f, 1.0, -2.0},
    {"steep light, turned", 20.0f, 200.0f, 1.0, -2.0},
    {"undersides", 2.0f, 120.0f, -1.5, 0.5},
    {"undersides, light below", -5.0f, 300.0f, -1.5, 0.5},
};

TEST(SurfaceLighting, ProgramAndFixedFunctionDrawTheSamePicture) {
    Offscreen offscreen;
    ASSERT_TRUE(offscreen.ready());
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        test::LogCapture log;
        Lighting inUse = Lighting::FixedFunction;
        const QImage program = offscreen.draw(scene, Lighting::Program, &inUse);
        const QImage fixed = offscreen.draw(scene, Lighting::FixedFunction);
        // This driver builds the program; a silent fallback would compare the pipeline with
        // itself.
        ASSERT_EQ(inUse, Lighting::Program);
        EXPECT_GT(litPixels(fixed), program.width() * program.height() / 5);
        EXPECT_EQ(differingPixels(program, fixed, 2), 0);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    }
}

TEST(SurfaceLighting, TheScenesDifferWhereTheLightOrTheSideDoes) {
    // The comparison above only means something if lighting and sides change the picture.
    Offscreen offscreen;
    ASSERT_TRUE(offscreen.ready());
    const QImage above = offscreen.draw(kScenes[0], Lighting::Program);
    const QImage below = offscreen.draw(kScenes[1], Lighting::Program);
    EXPECT_GT(differingPixels(above, below, 20), above.width() * above.height() / 10);
}

TEST(SurfaceLighting, AFrameLeavesNoProgramBoundAndTheOffsetAsBefore) {
    Offscreen offscreen;
    ASSERT_TRUE(offscreen.ready());
    GLboolean offset[2] = {};
    int k = 0;
    for (Lighting lighting : {Lighting::Program, Lighting::FixedFunction}) {
        offscreen.draw(kScenes[0], lighting);
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
        offset[k++] = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    }
    EXPECT_EQ(offset[0], offset[1]);
}

TEST(SurfaceLighting, TheProgramIsBuiltAgainAfterResourcesAreReleased) {
    Offscreen offscreen;
    ASSERT_TRUE(offscreen.ready());
    Plot3DRenderer renderer;
    renderer.prepareOpenGL();
    EXPECT_EQ(renderer.surfaceLightingInUse(), Lighting::Program);
    renderer.releaseResources();
    EXPECT_EQ(renderer.surfaceLightingInUse(), Lighting::Program);
    renderer.setSurfaceLighting(Lighting::FixedFunction);
    EXPECT_EQ(renderer.surfaceLightingInUse(), Lighting::FixedFunction);
    renderer.releaseResources();
}

TEST(SurfaceLighting, ARefusedProgramIsOneLoggedLine) {
    Offscreen offscreen;
    ASSERT_TRUE(offscreen.ready());
    test::LogCapture log;
    const char* broken = "#version 120\nvoid main() { gl_Position = undeclared; }\n";
    const char* fragment = "#version 120\nvoid main() { gl_FragColor = gl_Color; }\n";
    EXPECT_EQ(SurfaceLightingProgram::create(broken, fragment), nullptr);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith("Surface lighting program unavailable"));
    EXPECT_FALSE(log.lines()[0].contains('\n'));
}

TEST(SurfaceLighting, AShownViewDrawsTheSamePictureBothWays) {
    // The window's own framebuffer, with its 16-bit depth buffer.
    test::RenderCounter counter;
    OpenGLPlotView view;
    view.setRenderObserver(&counter);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ViewControls controls{view, [] { return 360.0f; }};
    controls.resetCamera();
    const std::vector<float> data = rippledSurface(16, 0.0f, 0.25f);
    view.setDimensions(3);
    view.setLabels({"day", "stepper"});
    view.setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                     std::vector<SurfaceRange>{{0, static_cast<uint32_t>(data.size() / 6)}});
    view.setColors({{0.9f, 0.2f, 0.3f, 0.9f}});
    for (float height : {2.0f, -5.0f}) {
        controls.setLightHeight(height);
        controls.setYRotation(40.0f);
        view.setSurfaceLighting(Lighting::Program);
        const QImage program = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        view.setSurfaceLighting(Lighting::FixedFunction);
        const QImage fixed = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(litPixels(fixed), fixed.width() * fixed.height() / 10) << height;
        EXPECT_EQ(differingPixels(program, fixed, 2), 0) << height;
    }
    EXPECT_EQ(counter.uploads, 1);
}

} // namespace
} // namespace sorvane
