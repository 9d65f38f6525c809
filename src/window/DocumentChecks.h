#pragma once

#include "document/ModelPathCheck.h"
#include "document/SettingsCheck.h"
#include "document/SettingsRecord.h"

#include <functional>
#include <optional>
#include <vector>

namespace sorvane {

// Everything the window marks as wrong in a document, from the settings' rules and the model it
// names: what Run waits for. A check of its own (of the files a run would write, say) adds its
// problems through addCheck.
class DocumentChecks {
public:
    using RecordSource = std::function<SettingsRecordPtr()>;
    using Check = std::function<std::vector<SettingProblem>(const SettingsRecord& record)>;

    explicit DocumentChecks(RecordSource record) : record_(std::move(record)) {}

    // Why the model path gives no model; empty when it gives one or names none.
    void setModelProblem(QString problem) { modelProblem_ = std::move(problem); }
    // The ports of the model, for the rows' port paths; nothing while no model is read.
    void setModelPorts(std::optional<ModelPorts> ports) { modelPorts_ = std::move(ports); }
    void addCheck(Check check) { checks_.push_back(std::move(check)); }

    // Every problem, in the order the window shows them.
    std::vector<SettingProblem> problems() const;
    // Why Run is unavailable now: the first problem's words; empty when there is none.
    QString runRefusal() const;

private:
    RecordSource record_;
    QString modelProblem_;
    std::optional<ModelPorts> modelPorts_;
    std::vector<Check> checks_;
};

} // namespace sorvane
