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
    QApplication::setDesktopFileName(QStringLiteral("io.github.sorvane.Sorvane"));
    QApplication::setQuitOnLastWindowClosed(true);
    sorvane::initResources();
    QApplication::setWindowIcon(sorvane::applicationIcon());
    sorvane::SafeSettingsFormat::install();

    // A termination signal stops every engine and ends the application without questions; the
    // documents' runners then clean up as on Quit.
    sorvane::TerminationSignals::install([](int signal) { QCoreApplication::exit(128 + signal); });
    sorvane::AppController controller;
    controller.start(QApplication::arguments().mid(1));
    return app.exec();
}
