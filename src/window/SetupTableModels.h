#pragma once

#include "document/ModelPathCheck.h"
#include "window/SetupTable.h"
#include "window/SetupTableModel.h"

#include <QUuid>

#include <iterator>
#include <memory>
#include <optional>

class QUndoStack;

namespace sorvane {

class RecordEditor;
class SimulationSettings;

// The document's three set-up tables as item models, one for each of its row lists. They live
// as long as the document; views come and go with its window.
class SetupTableModels {
public:
    SetupTableModels(SimulationSettings& settings, RecordEditor& editor, QUndoStack& undoStack,
                     QUuid documentId);
    SetupTableModels(const SetupTableModels&) = delete;
    SetupTableModels& operator=(const SetupTableModels&) = delete;
    ~SetupTableModels();

    SetupTableModel& model(SetupTableKind kind) const;
    // The current model's ports, against which every table checks its rows' port paths.
    void setModelPorts(const std::optional<ModelPorts>& ports);
    // Where every table finds the problems it marks.
    void setProblemSource(const SetupTableModel::ProblemSource& source);

private:
    std::unique_ptr<SetupTableModel> models_[std::size(kSetupTableKinds)];
};

} // namespace sorvane
