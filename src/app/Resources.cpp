#include "app/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSorvaneResources() {
    Q_INIT_RESOURCE(sorvane);
}

namespace sorvane {

void initResources() {
    static const bool done = (initSorvaneResources(), true);
    (void)done;
}

QIcon applicationIcon() {
    initResources();
    return QIcon(QStringLiteral(":/icons/sorvane.svg"));
}

} // namespace sorvane
