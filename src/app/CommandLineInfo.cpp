/*
 * Scans the arguments for a help or version option and prints the answer, leaving any other
 * command line to the caller.
 */
#include "app/CommandLineInfo.h"

#include <cstring>

namespace sorvane {
namespace {

const char usage[] =
    "usage: sorvane [DOCUMENT...]\n"
    "\n"
    "Sets up, runs and plots simulations of Quillet models. Opens each simulation document\n"
    "given in a window of its own; with none, shows the start window (New, Open, the recent\n"
    "documents and the example).\n"
    "\n"
    "options:\n"
    "  -h, --help     show this text and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Help -> Sorvane Help in the application has the manual. Without a display, sorvane-batch\n"
    "runs, exports and plots documents from the command line (sorvane-batch --help).\n";

} // namespace

std::optional<int> answerInformationRequest(int argc, char* argv[], const char* version,
                                            std::FILE* out) {
    // Starts at 1 because argv[0] is the program's name. The first option that matches wins,
    // wherever it stands: for run.sorvane -v --help the version is printed and the usage text is
    // not.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(usage, out);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            std::fprintf(out, "sorvane %s\n", version);
            return 0;
        }
    }
    // Document names and unknown options are neither reported nor changed here.
    return std::nullopt;
}

} // namespace sorvane
