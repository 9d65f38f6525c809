#pragma once

#include "common/Alerts.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace sorvane {

// Answers alerts from a script, for tests: each alert is recorded and takes the next answer
// (by index or by button text), or the default answer when the script is used up.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    explicit ScriptedAlertPresenter(int defaultAnswer = 0) : defaultAnswer_(defaultAnswer) {}

    void answerWith(int buttonIndex) { answers_.append(buttonIndex); }
    // The answer by button text; the alert must offer that button.
    void answerWith(const QString& buttonText) { textAnswers_.append(buttonText); }
    // Called with each alert while it is up: to act at that moment, or to fail a test that
    // expects none.
    void onPresent(std::function<void(const AlertRequest&)> hook) { onPresent_ = std::move(hook); }

    int present(const AlertRequest& request) override {
        requests_.append(request);
        if (onPresent_)
            onPresent_(request);
        if (!textAnswers_.isEmpty()) {
            const QString text = textAnswers_.takeFirst();
            const int index = static_cast<int>(request.buttons.indexOf(text));
            return index >= 0 ? index : defaultAnswer_;
        }
        return answers_.isEmpty() ? defaultAnswer_ : answers_.takeFirst();
    }

    const QList<AlertRequest>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    int defaultAnswer_;
    QList<int> answers_;
    QStringList textAnswers_;
    QList<AlertRequest> requests_;
    std::function<void(const AlertRequest&)> onPresent_;
};

} // namespace sorvane
