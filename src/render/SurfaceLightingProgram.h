#pragma once

#include <QString>

#include <memory>

class QOpenGLShaderProgram;

namespace sorvane {

// A small shader program that draws the 3-D surfaces as the fixed-function pipeline does with
// light 0 (scene and light ambient, diffuse and specular terms, two-sided, local viewer) and the
// fill polygon offset, reading the same light, material, light-model and offset state, so the
// existing glLight, glMaterial and glPolygonOffset calls keep driving it.
//
// Why: software renderers give fixed-function two-sided lighting and polygon offset a slow
// per-triangle path that costs several times the triangles themselves. Here each vertex passes
// the normal's dot products with the directions to the light and halfway to the eye, flat-shaded
// as the fixed-function lit colour is, and the fragment lights the side that faces the viewer. The
// offset moves each vertex's depth by its triangle's depth slope, taken from the plane through the
// vertex with the vertex's normal: exact for the flat normals of the surfaces, where every vertex
// of a triangle carries the triangle's own normal.
class SurfaceLightingProgram {
public:
    ~SurfaceLightingProgram();
    SurfaceLightingProgram(const SurfaceLightingProgram&) = delete;
    SurfaceLightingProgram& operator=(const SurfaceLightingProgram&) = delete;

    // Compiles and links the program in the current context. When the driver refuses it, logs
    // one line and returns null: the caller lights with the fixed-function pipeline instead.
    static std::unique_ptr<SurfaceLightingProgram> create();
    // The same from other sources (for tests of the refusal).
    static std::unique_ptr<SurfaceLightingProgram> create(const char* vertexSource,
                                                          const char* fragmentSource);

    // Makes the program current with the context's viewport, depth range and polygon offset;
    // the fixed-function fill offset is switched off meanwhile, as the program applies it.
    void bind();
    // Back to the fixed-function pipeline, with the fill offset on as the surfaces leave it.
    void release();

private:
    explicit SurfaceLightingProgram(std::unique_ptr<QOpenGLShaderProgram> program);
    std::unique_ptr<QOpenGLShaderProgram> program_;
    int viewportSize_ = -1;
    int depthOffset_ = -1;
};

} // namespace sorvane
