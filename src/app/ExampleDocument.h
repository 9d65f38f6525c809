#pragma once

#include <QString>

namespace sorvane {

// The example simulation document offered by the start window: the installed copy beside the
// application, else the one in the source tree; empty when neither exists.
QString exampleDocumentPath();

} // namespace sorvane
