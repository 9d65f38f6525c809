/*
 * Gathers a document's problems from the settings rules, the model and the added checks, afresh on
 * each call. The refusal text for Run is made from the same list, so its order decides which
 * problem is quoted.
 */
#include "window/DocumentChecks.h"

#include "document/SettingKeys.h"

#include <QCoreApplication>

namespace sorvane {

std::vector<SettingProblem> DocumentChecks::problems() const {
    const SettingsRecordPtr record = record_ ? record_() : nullptr;
    if (!record)
        return {};
    std::vector<SettingProblem> problems = checkSettings(record->values());
    // Goes in front of the settings' problems, so runRefusal quotes it first.
    if (!modelProblem_.isEmpty())
        problems.insert(problems.begin(), {SettingKeys::modelPath, -1, {}, modelProblem_});
    if (modelPorts_) {
        const auto holds = [this](const QString& path, const QString& list) {
            return modelPorts_->holds(path, list);
        };
        for (SettingProblem& problem : checkPortPaths(record->values(), holds))
            problems.push_back(std::move(problem));
    }
    for (const Check& check : checks_) {
        for (SettingProblem& problem : check(*record))
            problems.push_back(std::move(problem));
    }
    return problems;
}

// Three problems give the first one's message followed by "(and 2 more)"; a single problem is
// quoted alone.
QString DocumentChecks::runRefusal() const {
    const std::vector<SettingProblem> found = problems();
    if (found.empty())
        return {};
    if (found.size() == 1)
        return found.front().message;
    return QCoreApplication::translate("DocumentChecks", "%1 (and %n more)", nullptr,
                                       int(found.size() - 1))
        .arg(found.front().message);
}

} // namespace sorvane
