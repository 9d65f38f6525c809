#include "app/AppController.h"
#include "app/Resources.h"
#include "common/SafeSettingsFormat.h"
#include "render/BasicOpenGLView.h"
#include "run/TerminationSignals.h"

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char* argv[]) {
    // The plot views draw with the fixed-function pipeline, which the format must be asked for
    // before the application object exists.
    QSurfaceFormat::setDefaultFormat(sorvane::BasicOpenGLView::basicPixelFormat());

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("sorvane"));
    QApplication::setQuitOnLastWindowClosed(true);
    sorvane::initResources();
    sorvane::SafeSettingsFormat::install();

    // A termination signal stops every engine and ends the application without questions; the
    // documents' runners then clean up as on Quit.
    // An alert open at the signal runs a loop of its own, and may be followed by another or come
    // before the main loop has begun: every loop is told to end, again and again, until main
    // returns, so the application ends whatever is open.
    sorvane::TerminationSignals::install(&sorvane::TerminationSignals::endEveryLoop);
    sorvane::AppController controller;
    controller.start(QApplication::arguments().mid(1));
    if (const int signal = sorvane::TerminationSignals::received())
        return 128 + signal;
    const int status = app.exec();
    if (const int signal = sorvane::TerminationSignals::received())
        return 128 + signal;
    return status;
}
