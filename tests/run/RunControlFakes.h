#pragma once

#include "common/Alerts.h"
#include "run/RunDocument.h"
#include "run/RunResultSteps.h"
#include "run/RunView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvane::test {

// Answers every alert from a list (then with `defaultAnswer`) and records it.
class AnsweringAlerts : public AlertPresenter {
public:
    int present(const AlertRequest& request) override {
        requests.append(request);
        if (onPresent)
            onPresent(request);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QList<AlertRequest> requests;
    QList<int> answers;
    int defaultAnswer = 0;
    std::function<void(const AlertRequest&)> onPresent;
};

class FakeRunDocument : public RunDocument {
public:
    bool isDocumentEdited() const override { return edited; }
    void saveDocumentWithDelegate(std::function<void(bool)> didSave) override {
        ++saves;
        if (saveSucceeds)
            edited = false;
        didSave(saveSucceeds);
    }
    QString documentPath() const override { return path; }

    bool edited = false;
    bool saveSucceeds = true;
    int saves = 0;
    QString path;
};

// The window's controls as plain state.
class FakeRunView : public RunView {
public:
    void setStatusText(const QString& text) override {
        status = text;
        ++statusResets;
    }
    void appendStatusText(const QString& text) override { status += text; }
    void markStatusForRedisplay() override { ++statusRedisplays; }
    void startProgressAnimation() override { animating = true; }
    void stopProgressAnimation() override { animating = false; }
    void setStartStopOn(bool on) override { buttonOn = on; }
    bool isStartStopOn() const override { return buttonOn; }
    void markPlotForRedisplay() override { ++plotRedisplays; }
    void requestUserAttention() override { ++attentionRequests; }

    QString status = QStringLiteral("earlier text");
    int statusResets = 0;
    int statusRedisplays = 0;
    bool animating = false;
    bool buttonOn = false;
    int plotRedisplays = 0;
    int attentionRequests = 0;
};

// Records the result steps in order; a step can be told to fail or to throw.
class FakeResultSteps : public RunResultSteps {
public:
    void clearIndependentVariables() override { steps << QStringLiteral("clear"); }
    bool constructIndependentVariables(QString* error) override {
        return step(QStringLiteral("independent"), error);
    }
    bool constructDependentVariables(QString* error) override {
        if (throwOnDependent)
            throwOnDependent();
        return step(QStringLiteral("dependent"), error);
    }
    bool getSimulationData(QString* error) override { return step(QStringLiteral("data"), error); }
    void withdrawResults() override { steps << QStringLiteral("withdraw"); }

    QStringList built() const {
        QStringList only;
        for (const QString& s : steps)
            if (s == QLatin1String("independent") || s == QLatin1String("dependent") ||
                s == QLatin1String("data"))
                only << s;
        return only;
    }

    QStringList steps;
    QString failingStep;
    std::function<void()> throwOnDependent;

private:
    bool step(const QString& name, QString* error) {
        steps << name;
        if (name == failingStep) {
            *error = QStringLiteral("%1 failed").arg(name);
            return false;
        }
        return true;
    }
};

} // namespace sorvane::test
