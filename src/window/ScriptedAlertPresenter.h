#pragma once

#include "common/Alerts.h"

#include <QList>

namespace sorvane {

// Answers alerts from a script, for tests: each alert takes the next answer (or the default
// answer when the script is used up) and is recorded.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    explicit ScriptedAlertPresenter(int defaultAnswer = 0) : defaultAnswer_(defaultAnswer) {}

    void answerWith(int buttonIndex) { answers_.append(buttonIndex); }
    // The answer by button text; the alert must offer that button.
    void answerWith(const QString& buttonText) { textAnswers_.append(buttonText); }

    int present(const AlertRequest& request) override;

    const QList<AlertRequest>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    int defaultAnswer_;
    QList<int> answers_;
    QStringList textAnswers_;
    QList<AlertRequest> requests_;
};

} // namespace sorvane
