#include "render/EmptyPlotRenderer.h"

#include "render/PlotGLState.h"

namespace sorvane {

void EmptyPlotRenderer::prepareOpenGL() {
    // The context may show a plot of other dimensions later: it starts from the plots' state.
    BasicRenderer::prepareOpenGL();
    preparePlotContext();
}

} // namespace sorvane
