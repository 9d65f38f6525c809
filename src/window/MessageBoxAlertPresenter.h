#pragma once

#include "common/Alerts.h"

namespace sorvane {

// Alerts as message boxes: application-modal, or window-modal on the active window for a sheet.
class MessageBoxAlertPresenter : public AlertPresenter {
public:
    int present(const AlertRequest& request) override;
};

} // namespace sorvane
