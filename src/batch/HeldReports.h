#pragma once

#include "common/Alerts.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvane {

// What a run attempt reports on its way, held until its outcome is known. A run that is refused
// or fails says why in the tool's one error line, which the run's alerts and log lines would only
// repeat; a run that finishes lets them out as they came. While not holding, alerts go straight
// to the target.
class HeldReports : public AlertPresenter {
public:
    explicit HeldReports(AlertPresenter& target) : target_(target) {}
    ~HeldReports() override;
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;

    // Held alerts are answered with their default button, as the console answers them.
    int present(const AlertRequest& request) override;

    // Starts holding alerts and the log's information lines.
    void hold();
    // Passes on what was held, in order, and stops holding.
    void release();
    // Drops what was held and stops holding.
    void discard();
    bool holding() const { return holding_; }

private:
    void stopHolding();

    AlertPresenter& target_;
    bool holding_ = false;
    std::vector<AlertRequest> alerts_;
    QStringList logLines_;
};

} // namespace sorvane
