/*
 * Entry point of the command-line program: it picks the kind of Qt application, maps the first
 * argument to a command function and returns that function's status. The raw arguments are looked
 * at before Qt starts, because whether a GUI application is needed must be known by then.
 * Application names and the settings format are set up before any command runs, and the signal
 * handler is installed just before the command. A signal received overrides the command's own
 * status.
 */
#include "batch/BatchOutput.h"
#include "batch/ExportCommand.h"
#include "batch/PlotCommand.h"
#include "batch/ResaveCommand.h"
#include "batch/RunCommand.h"
#include "batch/SendCommand.h"
#include "batch/TreeCommand.h"
#include "common/SafeSettingsFormat.h"
#include "render/BasicOpenGLView.h"
#include "run/TerminationSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSurfaceFormat>

#include <memory>

namespace {

const char* const usage =
    "Usage: sorvane-batch COMMAND [options] [arguments]\n"
    "\n"
    "Does what the Sorvane window does, without a window.\n"
    "\n"
    "Commands:\n"
    "  tree FILE [--json]             the model tree as the outline shows it\n"
    "  run DOC [--json]               run the engine on a document and summarise the results\n"
    "  export DOC --csv FILE [--run]  the results as CSV\n"
    "  plot DOC --axis NAME ... --png FILE\n"
    "                                 the plot the window would show, as PNG\n"
    "  resave IN OUT                  read a document and write it again\n"
    "  send DOC                       hand the last run's files to Ostra\n"
    "\n"
    "sorvane-batch COMMAND --help tells more about each.\n";

using Command = int (*)(const QStringList&);

// Returns null for an unknown name, which main turns into a usage error. The match is exact and
// case-sensitive.
Command commandNamed(const QString& name) {
    if (name == QLatin1String("tree"))
        return sorvane::treeCommand;
    if (name == QLatin1String("run"))
        return sorvane::runCommand;
    if (name == QLatin1String("export"))
        return sorvane::exportCommand;
    if (name == QLatin1String("plot"))
        return sorvane::plotCommand;
    if (name == QLatin1String("resave"))
        return sorvane::resaveCommand;
    if (name == QLatin1String("send"))
        return sorvane::sendCommand;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool askedForHelp = false;
    // Starts at 2, since argv[1] is the command's name.
    for (int i = 2; i < argc; ++i)
        askedForHelp =
            askedForHelp || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0;
    // Help needs no display, even for the plot.
    const bool plotting = name == QLatin1String("plot") && !askedForHelp;
    if (plotting) {
        // Qt aborts when no platform can be reached; say what to do instead.
        const QString problem = sorvane::plotPlatformProblem();
        if (!problem.isEmpty())
            return sorvane::reportFailure(problem);
        // The renderer draws with the fixed-function pipeline, as in the window.
        QSurfaceFormat::setDefaultFormat(sorvane::BasicOpenGLView::basicPixelFormat());
    }
    // Only the plot needs a GUI application; everything else runs without a display.
    std::unique_ptr<QCoreApplication> app;
    if (plotting)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // QSettings objects made without arguments find their storage by these names, so they are set
    // before any command can create one.
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    sorvane::SafeSettingsFormat::install();

    // Drops the program's name but leaves the command's name first, where QCommandLineParser
    // expects a program name and skips it.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A bare call is a usage error, so the text goes to standard error; help that was asked for
    // goes to standard output with success.
    if (arguments.isEmpty()) {
        sorvane::writeStandardError(QString::fromLatin1(usage));
        return sorvane::BatchUsageError;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        sorvane::writeStandardOutput(QString::fromLatin1(usage));
        return sorvane::BatchSucceeded;
    }
    if (name == QLatin1String("--version")) {
        sorvane::writeStandardOutput(QStringLiteral("sorvane-batch %1\n").arg(SORVANE_VERSION));
        return sorvane::BatchSucceeded;
    }
    const Command command = commandNamed(name);
    if (!command)
        return sorvane::reportFailure(
            QStringLiteral("unknown command \"%1\" (see sorvane-batch --help)").arg(name),
            sorvane::BatchUsageError);
    // A termination signal stops the engine and leaves every event loop; the command then
    // reports the stop, and the exit status says which signal it was.
    sorvane::TerminationSignals::install([](int signal) { QCoreApplication::exit(128 + signal); });
    const int status = command(arguments);
    // Asked again after the command has returned, since exit() has no effect while no event loop
    // runs. SIGINT, 2, gives 130 and SIGTERM, 15, gives 143, whatever the command returned.
    if (const int signal = sorvane::TerminationSignals::received())
        return 128 + signal;
    return status;
}
