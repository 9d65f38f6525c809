#pragma once

#include <QString>
#include <QStringList>

namespace sorvane {

// How an alert is shown: blocking the whole application, or as a sheet on one document window.
enum class AlertModality { Application, Sheet };

struct AlertRequest {
    QString messageText;
    QString informativeText;
    QStringList buttons; // first is the default; empty means a single "OK"
    AlertModality modality = AlertModality::Application;
    // Long text the user may want, shown folded away under the message (an engine's last
    // lines); empty for none.
    QString detailedText = QString();
};

// Everything that must be shown to the user goes through this, so tests can answer alerts
// without a modal loop. The window supplies a QMessageBox implementation.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Index of the button pressed.
    virtual int present(const AlertRequest& request) = 0;
};

} // namespace sorvane
