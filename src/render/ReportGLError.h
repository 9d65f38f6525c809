#pragma once

namespace sorvane {

// Logs "Error: %s." for every pending OpenGL error; drawing goes on regardless.
void reportGLError();

} // namespace sorvane
