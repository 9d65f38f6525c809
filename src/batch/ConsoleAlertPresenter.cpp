#include "batch/ConsoleAlertPresenter.h"

#include "batch/BatchOutput.h"

namespace sorvane {

int ConsoleAlertPresenter::present(const AlertRequest& request) {
    ++alertCount_;
    QString line = request.messageText;
    if (!request.informativeText.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(": ")) + request.informativeText;
    reportFailure(line);
    // The console shows the engine's lines as they come; the details repeat nothing new.
    return 0;
}

} // namespace sorvane
