/*
 * Builds one item model per table kind over the same settings, editor, undo stack and document id,
 * and passes new ports and problem sources on to each of them.
 */
#include "window/SetupTableModels.h"

namespace sorvane {

SetupTableModels::SetupTableModels(SimulationSettings& settings, RecordEditor& editor,
                                   QUndoStack& undoStack, QUuid documentId) {
    // The kind's enum value is the array index, so the values must run from zero without gaps;
    // otherwise model() would dereference an empty pointer.
    for (auto kind : kSetupTableKinds)
        models_[static_cast<int>(kind)] =
            std::make_unique<SetupTableModel>(kind, settings, editor, undoStack, documentId);
}

SetupTableModels::~SetupTableModels() = default;

SetupTableModel& SetupTableModels::model(SetupTableKind kind) const {
    return *models_[static_cast<int>(kind)];
}

void SetupTableModels::setModelPorts(const std::optional<ModelPorts>& ports) {
    for (const auto& tableModel : models_)
        tableModel->setModelPorts(ports);
}

void SetupTableModels::setProblemSource(const SetupTableModel::ProblemSource& source) {
    for (const auto& tableModel : models_)
        tableModel->setProblemSource(source);
}

} // namespace sorvane
