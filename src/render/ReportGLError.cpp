#include "render/ReportGLError.h"

#include "common/Log.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace sorvane {

void reportGLError() {
    // A bound of iterations: a lost context can report errors forever.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        logLine(
            QStringLiteral("Error: %1.")
                .arg(QString::fromLatin1(reinterpret_cast<const char*>(gluErrorString(error)))));
    }
}

} // namespace sorvane
