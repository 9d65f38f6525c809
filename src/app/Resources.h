#pragma once

#include <QIcon>

namespace sorvane {

// Registers the application's resources (pictures, the release-notes page); safe to call often.
void initResources();

// The application's icon, drawn from the same picture the desktop menus show: the windows and
// the About box use it.
QIcon applicationIcon();

} // namespace sorvane
