#include "batch/ConsoleAlertPresenter.h"

#include "batch/BatchOutput.h"

namespace sorvane {

int ConsoleAlertPresenter::present(const AlertRequest& request) {
    ++alertCount_;
    QString line = request.messageText;
    if (!request.informativeText.isEmpty()) {
        // A message that is a whole sentence is followed by the next one; a title by a colon.
        const bool sentence = line.endsWith(QLatin1Char('.')) || line.endsWith(QLatin1Char('?')) ||
                              line.endsWith(QLatin1Char('!'));
        if (!line.isEmpty())
            line += sentence ? QStringLiteral(" ") : QStringLiteral(": ");
        line += request.informativeText;
    }
    reportFailure(line);
    // The console shows the engine's lines as they come; the details repeat nothing new.
    return 0;
}

} // namespace sorvane
