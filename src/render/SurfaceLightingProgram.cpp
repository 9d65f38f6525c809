#include "render/SurfaceLightingProgram.h"

#include "common/Log.h"
#include "render/GLHeaders.h"

#include <QLoggingCategory>
#include <QOpenGLShaderProgram>

#include <cmath>

namespace sorvane {

namespace {

// The vertex takes the two dot products the lighting needs, the normal with the direction to the
// light and with the halfway vector (local viewer), and sends them in one colour, flat-shaded like
// the fixed-function lit colour (so both come from the triangle's last vertex, where the
// fixed-function pipeline lights a flat triangle) and packed into 0 … 1 so that colour clamping
// leaves them whole (a quarter scale keeps normals up to twice unit length). Why not light the
// vertex completely: a software renderer shades vertices on one thread and fragments on many,
// and picking the lit side by facing in the rasteriser takes its slow per-triangle path; so the
// short rest of the equation, which needs the facing, stays with the fragment.
const char* const kVertexSource = R"(#version 120
uniform vec2 viewportSize;
// Offset factor times the depth range's span, units times the smallest resolvable depth step,
// and the scale from window to device depth.
uniform vec3 depthOffset;

// The polygon offset of this vertex's triangle, in window depth: factor times the largest depth
// slope per pixel of the triangle's plane, plus the units.
float polygonOffset() {
    vec4 plane = gl_ModelViewProjectionMatrixInverseTranspose *
                 vec4(gl_Normal, -dot(gl_Normal, gl_Vertex.xyz));
    float slope = max(abs(plane.x) / viewportSize.x, abs(plane.y) / viewportSize.y) /
                  max(abs(plane.z), 1e-30);
    return min(slope * depthOffset.x + depthOffset.y, 1.0);
}

void main() {
    gl_Position = ftransform();
    // Offset depth stops at the far plane, as the fixed-function offset clamps it; a vertex
    // beyond it would send the whole batch down the clipping path.
    float shifted = gl_Position.z + polygonOffset() * depthOffset.z * gl_Position.w;
    gl_Position.z = gl_Position.w > 0.0 ? min(shifted, gl_Position.w) : shifted;
    // Not renormalised: the fixed-function pipeline leaves GL_NORMALIZE off.
    vec3 n = gl_NormalMatrix * gl_Normal;
    vec3 toEye = -normalize(vec3(gl_ModelViewMatrix * gl_Vertex));
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    vec3 halfway = normalize(toLight + toEye);
    gl_FrontColor = vec4(vec2(dot(n, toLight), dot(n, halfway)) * 0.25 + 0.5, 0.0, 1.0);
}
)";

// The fixed-function equation for one directional light on one side: scene colour + light
// ambient + diffuse + specular (only where the side faces the light), clamped, with the
// material's diffuse alpha. The back side takes the reversed normal and the back material.
const char* const kFragmentSource = R"(#version 120
void main() {
    // The normal with the direction to the light, and with the halfway vector.
    vec2 facing = gl_Color.xy * 4.0 - 2.0;
    vec4 scene = gl_FrontLightModelProduct.sceneColor;
    gl_LightProducts light = gl_FrontLightProduct[0];
    float shininess = gl_FrontMaterial.shininess;
    float alpha = gl_FrontMaterial.diffuse.a;
    if (!gl_FrontFacing) {
        facing = -facing;
        scene = gl_BackLightModelProduct.sceneColor;
        light = gl_BackLightProduct[0];
        shininess = gl_BackMaterial.shininess;
        alpha = gl_BackMaterial.diffuse.a;
    }
    vec4 color = scene + light.ambient + max(facing.x, 0.0) * light.diffuse;
    if (facing.x > 0.0)
        color += pow(max(facing.y, 1e-30), shininess) * light.specular;
    gl_FragColor = clamp(vec4(color.rgb, alpha), 0.0, 1.0);
}
)";

// Qt reports a failed compile as several warning lines with the whole source; the program
// reports its refusal as one line of its own instead.
class QuietQtWarnings {
public:
    QuietQtWarnings() : category_(QLoggingCategory::defaultCategory()) {
        wasEnabled_ = category_ && category_->isWarningEnabled();
        if (wasEnabled_)
            category_->setEnabled(QtWarningMsg, false);
    }
    ~QuietQtWarnings() {
        if (wasEnabled_)
            category_->setEnabled(QtWarningMsg, true);
    }
    QuietQtWarnings(const QuietQtWarnings&) = delete;
    QuietQtWarnings& operator=(const QuietQtWarnings&) = delete;

private:
    QLoggingCategory* category_ = nullptr;
    bool wasEnabled_ = false;
};

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// The smallest depth step the offset units count in, for a fixed-point depth buffer of the
// given bits (as Mesa's drivers apply it).
double resolvableDepthStep(int depthBits) {
    const int bits = depthBits > 0 && depthBits < 32 ? depthBits : 24;
    return 2.0 / (std::ldexp(1.0, bits) - 1.0);
}

} // namespace

SurfaceLightingProgram::SurfaceLightingProgram(std::unique_ptr<QOpenGLShaderProgram> program)
    : program_(std::move(program)) {
    viewportSize_ = program_->uniformLocation("viewportSize");
    depthOffset_ = program_->uniformLocation("depthOffset");
}

SurfaceLightingProgram::~SurfaceLightingProgram() = default;

std::unique_ptr<SurfaceLightingProgram> SurfaceLightingProgram::create() {
    return create(kVertexSource, kFragmentSource);
}

std::unique_ptr<SurfaceLightingProgram> SurfaceLightingProgram::create(const char* vertexSource,
                                                                       const char* fragmentSource) {
    auto program = std::make_unique<QOpenGLShaderProgram>();
    bool built = false;
    {
        const QuietQtWarnings quiet;
        built = program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource) &&
                program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource) &&
                program->link();
    }
    if (!built) {
        logLine(QStringLiteral("Surface lighting program unavailable, using fixed-function "
                               "lighting: %1")
                    .arg(oneLine(program->log())));
        return nullptr;
    }
    return std::unique_ptr<SurfaceLightingProgram>(new SurfaceLightingProgram(std::move(program)));
}

void SurfaceLightingProgram::bind() {
    GLint viewport[4] = {0, 0, 1, 1};
    GLfloat depthRange[2] = {0.0f, 1.0f};
    GLfloat factor = 0.0f;
    GLfloat units = 0.0f;
    GLint depthBits = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // Window depth spans the depth range; device depth spans 2.
    const float depthSpan = std::abs(depthRange[1] - depthRange[0]);
    const float depthScale = depthSpan > 0.0f ? 2.0f / (depthRange[1] - depthRange[0]) : 0.0f;
    glDisable(GL_POLYGON_OFFSET_FILL);
    program_->bind();
    program_->setUniformValue(viewportSize_, static_cast<float>(std::max(viewport[2], 1)),
                              static_cast<float>(std::max(viewport[3], 1)));
    program_->setUniformValue(depthOffset_, factor * depthSpan,
                              static_cast<float>(units * resolvableDepthStep(depthBits)),
                              depthScale);
}

void SurfaceLightingProgram::release() {
    program_->release();
    glEnable(GL_POLYGON_OFFSET_FILL);
}

} // namespace sorvane
