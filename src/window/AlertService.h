#pragma once

#include "common/Alerts.h"

namespace sorvane {

// Where the window code shows its alerts: message boxes by default; tests install a scripted
// presenter so that no test waits on a modal loop.
namespace AlertService {

AlertPresenter& presenter();
int present(const AlertRequest& request);

// Installs `presenter` (not owned) until the returned guard goes; nullptr restores the default.
class ScopedPresenter {
public:
    explicit ScopedPresenter(AlertPresenter* presenter);
    ~ScopedPresenter();
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    AlertPresenter* previous_;
};

// Shows each alert through whatever presenter is installed at the time it is shown.
class CurrentPresenter : public AlertPresenter {
public:
    int present(const AlertRequest& request) override { return AlertService::present(request); }
};

} // namespace AlertService
} // namespace sorvane
