/*
 * Turns a finished set-up into the picture the panel shows, copying all but the vertices: data is
 * a span, valid only while their storage lives.
 */
#include "render/PlotChoices.h"

namespace sorvane {

PlotPicture PlotPicture::of(const PlotSetup& setup) {
    PlotPicture picture;
    picture.dimensions = setup.dimensions;
    picture.data = setup.geometry.vertices;
    picture.ranges = setup.geometry.ranges;
    picture.colors = setup.colors;
    picture.labels = setup.labels;
    picture.legendNames = setup.legendNames;
    picture.annotation = setup.annotation;
    picture.resetCamera = setup.resetCamera;
    return picture;
}

} // namespace sorvane
