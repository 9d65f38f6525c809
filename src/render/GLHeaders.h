#pragma once

// The fixed-function and buffer-object entry points, declared the way Qt's own GL header does, so
// this file and Qt's headers can be included together in either order.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
