#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// Everything one run changes in the cells one worker holds: the value of every slot and the
// components' state, per cell. Nothing else is written during a run, so runs (and the parts of
// a grid) can go on side by side, one state each.
struct CellBlockState {
    uint32_t run = 0;
    uint32_t firstCell = 0; // the grid cell of local cell 0
    uint32_t cells = 0;     // how many consecutive grid cells this state holds
    uint32_t slotCount = 0;
    std::size_t stateSize = 0;  // per cell
    uint64_t nextStep = 0;      // the step the next evaluation computes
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
