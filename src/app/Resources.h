#pragma once

namespace sorvane {

// Registers the application's resources (pictures, the release-notes page); safe to call often.
void initResources();

} // namespace sorvane
