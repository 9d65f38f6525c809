/*
 * Answers a command line that asks for help or the version and leaves any other to the caller.
 * `answer` compares the lone argument with the accepted spellings and hands back the text with its
 * exit status; it neither prints nor exits itself. The help is put together only when asked for,
 * with the thread limit filled in from ThreadCount so that the text follows the constant.
 */
#include "engine/EngineHelp.h"

#include "engine/ThreadCount.h"

namespace sorvane::EngineHelp {

namespace {

// `arg` fills the place marker %1, so a percent sign followed by a digit anywhere else in the text
// would be taken for a marker too.
QString helpText() {
    return QStringLiteral(
               "Usage: Tarnel SIMULATION-DOCUMENT\n"
               "Runs the simulation a Sorvane simulation document describes, on the model it\n"
               "names: every combination of its steppers' values, each for the document's\n"
               "days. Progress lines go to standard output, notes and errors (\"Tarnel: error:\n"
               "REASON\") to standard error. The results file is written to\n"
               "$TMPDIR/sorvane-UID/Tarnel.txt, whole or not at all. Sorvane and sorvane-batch\n"
               "start the engine themselves; started by an MPI launcher, its processes share\n"
               "the sweep's runs.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Shows this help.\n"
               "  -v, --version  Shows the version.\n"
               "\n"
               "Arguments:\n"
               "  SIMULATION-DOCUMENT  The simulation document to run.\n"
               "\n"
               "Environment:\n"
               "  TMPDIR                       Where the results file is written (/tmp\n"
               "                               otherwise).\n"
               "  TARNEL_THREADS               The worker threads, from 1 to %1 (default: the\n"
               "                               processors this process may use, shared among\n"
               "                               the job's processes on this machine).\n"
               "  TARNEL_PROGRESS_INTERVAL_MS  Milliseconds between progress lines (default\n"
               "                               250; 0: after every stretch of rows written).\n"
               "  TARNEL_RESUME                1: go on with the stopped run kept in TMPDIR\n"
               "                               from its last whole run.\n"
               "  TARNEL_CHECKPOINT_INTERVAL_MS  Milliseconds at least between syncs of the\n"
               "                               finished runs (default 2000).\n"
               "\n"
               "Exit status:\n"
               "  0  every file was written and committed;\n"
               "  1  the run failed or was stopped (SIGTERM, SIGINT);\n"
               "  2  a wrong command line, or this help (the engine's only argument is a\n"
               "     document).\n")
        .arg(ThreadCount::maximum);
}

} // namespace

std::optional<Answer> answer(const QStringList& arguments) {
    // The list has to come without the program's name: with it, a lone --help would count as two
    // entries and get no answer. "--help model" gets none either.
    if (arguments.size() != 1)
        return std::nullopt;
    const QString& argument = arguments.front();
    if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
        return Answer{helpText(), 2};
    if (argument == QStringLiteral("--version") || argument == QStringLiteral("-v"))
        return Answer{QStringLiteral("Tarnel %1\n").arg(QStringLiteral(SORVANE_VERSION)), 0};
    // A document's path and an unknown option such as "--foo" both end here, undistinguished. A
    // document named "-h" can still be given as "./-h".
    return std::nullopt;
}

} // namespace sorvane::EngineHelp
