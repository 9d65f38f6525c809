#pragma once

#include "common/Alerts.h"

namespace sorvane {

// Alerts without a window: the message and its explanation as one line on standard error, and
// the first (default) button as the answer.
class ConsoleAlertPresenter : public AlertPresenter {
public:
    int present(const AlertRequest& request) override;
    int alertCount() const { return alertCount_; }

private:
    int alertCount_ = 0;
};

} // namespace sorvane
