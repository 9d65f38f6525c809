/*
 * Records each alert, then answers it from the queued answers or the default.
 */
#include "window/ScriptedAlertPresenter.h"

namespace sorvane {

int ScriptedAlertPresenter::present(const AlertRequest& request) {
    requests_.append(request);
    // Queued texts are used up before queued indexes, whatever order they were added in.
    if (!textAnswers_.isEmpty()) {
        const QString text = textAnswers_.takeFirst();
        const int index = static_cast<int>(request.buttons.indexOf(text));
        return index >= 0 ? index : defaultAnswer_;
    }
    return answers_.isEmpty() ? defaultAnswer_ : answers_.takeFirst();
}

} // namespace sorvane
