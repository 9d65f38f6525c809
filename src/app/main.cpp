#include "app/AppController.h"
#include "app/Resources.h"
#include "common/SafeSettingsFormat.h"
#include "render/BasicOpenGLView.h"
#include "run/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSurfaceFormat>

namespace {

// --help and --version print text and end, without a display: the window is never made.
bool asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (qstrcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

int printUsage(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sorvane sets up, runs and shows simulations of models: it opens each "
                       "simulation document named, or its start window when none is."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DOCUMENT"),
                                 QStringLiteral("Simulation documents to open."),
                                 QStringLiteral("[DOCUMENT…]"));
    parser.process(app); // prints the help or the version and exits with 0
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksOnlyForText(argc, argv))
        return printUsage(argc, argv);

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
