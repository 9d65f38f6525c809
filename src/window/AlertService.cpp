/*
 * Routes alerts to the installed presenter, or to message boxes when none is installed.
 */
#include "window/AlertService.h"

#include "window/MessageBoxAlertPresenter.h"

namespace sorvane::AlertService {
namespace {

AlertPresenter*& installed() {
    static AlertPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

AlertPresenter& presenter() {
    static MessageBoxAlertPresenter messageBoxes;
    AlertPresenter* custom = installed();
    return custom ? *custom : messageBoxes;
}

int present(const AlertRequest& request) {
    return presenter().present(request);
}

// Remembers the presenter it replaces, so guards can nest; they must be destroyed in reverse order
// of creation.
ScopedPresenter::ScopedPresenter(AlertPresenter* presenter) : previous_(installed()) {
    installed() = presenter;
}

ScopedPresenter::~ScopedPresenter() {
    installed() = previous_;
}

} // namespace sorvane::AlertService
