/*
 * Starts Ostra with a window or, with --headless, as a server that prints lines. Imports go into
 * one store through one queue, fed by the service, which answers the socket server's requests and
 * also takes the files named on the command line. The reporters are connected before those files
 * are handed over, so their results are reported too. The event loop then runs until the program
 * quits.
 */
#include "common/OstraSocketPath.h"
#include "ostra/ImportQueue.h"
#include "ostra/OstraServer.h"
#include "ostra/OstraService.h"
#include "ostra/WaveFile.h"
#include "ostra/WaveStore.h"
#include "ostra/window/OstraWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace sorvane;
using namespace sorvane::ostra;

namespace {

void printLine(FILE* stream, const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    // Flushed line by line, since output into a pipe or a file is otherwise held back until a
    // buffer fills.
    std::fflush(stream);
}

// The arguments are searched by hand because the parser needs an application object, and this
// answer decides which kind to create.
bool wantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--headless") == 0)
            return true;
    }
    return false;
}

// --help and --version print text and end: they need no display either.
bool asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (qstrcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // Without a window Ostra needs no display at all.
    const bool headless = wantsHeadless(argc, argv);
    const bool windowless = headless || asksOnlyForText(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (windowless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    if (!windowless) {
        // These need the GUI application, so they are skipped when only a QCoreApplication exists.
        QApplication::setDesktopFileName(QStringLiteral("io.github.sorvane.Ostra"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ostra.svg")));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ostra receives result files from Sorvane's Send To Ostra and shows their "
                       "columns as waves."));
    parser.addHelpOption();
    parser.addVersionOption();
    // wantsHeadless has already acted on this option; it is declared so that the parser accepts it
    // and lists it in the help.
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"),
        QStringLiteral("Serves without a window, printing one line per import."));
    parser.addOption(headlessOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to import."),
                                 QStringLiteral("[FILE…]"));
    // Ends the process itself after --help, --version or an unknown option, so nothing below is
    // set up then.
    parser.process(*app);

    // The order matters: each object uses ones declared above it, and destruction runs in reverse,
    // so the server goes before the service its callback refers to, and the store goes last of
    // these.
    WaveStore store;
    ImportQueue imports(store, WaveFile::defaultMaximumBytes);
    OstraService service(imports);
    OstraServer server(OstraServer::DeferredAnswer(
                           [&service](const QJsonObject& request, const OstraServer::Reply& reply) {
                               service.answer(request, reply);
                           }),
                       OstraServer::Limits{});

    QString problem;
    const auto path = OstraSocketPath::path(&problem);
    // Without a path listen is not tried, and problem keeps the reason the path lookup gave.
    const bool serving = path && server.listen(*path, &problem);

    std::unique_ptr<OstraWindow> window;
    if (headless) {
        // Without a window there is no other way to take requests, so a failed listen ends the
        // program; with a window it stays usable for files and only shows the problem.
        if (!serving) {
            printLine(stderr, QStringLiteral("ostra: %1").arg(problem));
            return 1;
        }
        QObject::connect(&imports, &ImportQueue::imported,
                         [](const ImportReport& report) { printLine(stdout, reportLine(report)); });
        service.setRefusalReporter([](const QString& line) { printLine(stdout, line); });
        // Goes to stderr so that stdout carries only the import and refusal lines.
        printLine(stderr, QStringLiteral("ostra: listening on %1").arg(*path));
    } else {
        window = std::make_unique<OstraWindow>(store, imports, service);
        window->show();
        const QString where = path.value_or(QString());
        // Waits for the event loop, because showServing may open a modal box that would hold up
        // the command line's imports below.
        QTimer::singleShot(0, window.get(), [&window, where, problem, serving] {
            window->showServing(where, serving ? QString() : problem);
        });
    }
    const QStringList failures = service.importPaths(parser.positionalArguments());
    if (!headless) {
        for (const QString& failure : failures)
            printLine(stderr, QStringLiteral("Could not import %1").arg(failure));
    }
    return app->exec();
}
