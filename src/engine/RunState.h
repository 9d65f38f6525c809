#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// Everything one run changes: the value of every slot and the components' state, per cell.
// Nothing else is written during a run, so runs can go on side by side, one state each.
struct RunState {
    uint32_t cells = 0;
    uint32_t slotCount = 0;
    std::size_t stateSize = 0;  // per cell
    std::vector<double> values; // cells × slotCount, cell after cell
    std::vector<double> state;  // cells × stateSize

    std::span<double> cellValues(uint32_t cell) {
        return {values.data() + std::size_t(cell) * slotCount, slotCount};
    }
    std::span<const double> cellValues(uint32_t cell) const {
        return {values.data() + std::size_t(cell) * slotCount, slotCount};
    }
    double value(uint32_t cell, uint32_t slot) const {
        return values[std::size_t(cell) * slotCount + slot];
    }
};

} // namespace sorvane
