#pragma once

#include "engine/ComponentDefinition.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace sorvane {

// The model flattened for evaluation: levels are gone, every port has a slot in a cell's value
// array, every input reads the slot at the end of its wiring, and the components stand in the
// order a step evaluates them. Immutable once built; shared by every run.
struct ModelDefinition {
    std::vector<ComponentDefinition> components; // in evaluation order
    uint32_t slotCount = 0;
    // Each slot's value at the start of a run: a free port's "value", 0 for a computed output.
    std::vector<double> startValues;
    // Port id -> the slot that holds the port's value (its own, or the end of its wiring).
    QHash<QString, uint32_t> valueSlots;
    // Port id -> the port's own slot (where the simulation document's settings go).
    QHash<QString, uint32_t> ownSlots;
};

} // namespace sorvane
