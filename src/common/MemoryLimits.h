#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace sorvane {

// How much memory the values of a run may take, and the refusals when they would take more,
// worded once so that the engine, the batch tool and the window refuse a run in the same words.
// The limits follow the machine instead of a fixed count: a machine with more memory reads
// larger results.
class MemoryLimits {
public:
    // This machine as it is now: its physical memory (or what its control group allows, when
    // that is less) less a margin for the program and the system, and no more than the address
    // space this process may still map.
    static MemoryLimits ofThisMachine();
    explicit MemoryLimits(uint64_t usableBytes) : usableBytes_(usableBytes) {}

    uint64_t usableBytes() const { return usableBytes_; }

    // Nothing when `rows` × `columns` results values (single-precision floats) fit; otherwise the
    // refusal, naming the size they need and the size available.
    std::optional<QString> refuseResults(uint64_t rows, uint64_t columns) const;
    // Nothing when `rows` rows of results, at one value a row, fit in 32-bit row numbers and in
    // memory; otherwise the refusal.
    std::optional<QString> refuseRows(uint64_t rows) const;
    // Nothing when a grid of `nx` × `ny` cells can be numbered in 32 bits and holds at least one
    // double-precision value a cell in memory; otherwise the refusal.
    std::optional<QString> refuseGrid(uint64_t nx, uint64_t ny) const;
    // Nothing when one grid of `cells` cells of `bytesPerCell` bytes each fits; otherwise the
    // refusal.
    std::optional<QString> refuseGridState(uint64_t bytesPerCell, uint64_t cells) const;

    // How many copies of `bytes` fit, at least 1 (the first copy was checked before).
    uint64_t copiesThatFit(uint64_t bytes) const;

    // A size for people: "4.0 GB", "512 MB", "12 KB", "100 bytes" (decimal units).
    static QString sizeText(uint64_t bytes);

    // The part of physical memory kept for the program itself and the rest of the system.
    static uint64_t marginFor(uint64_t physicalBytes);

private:
    uint64_t usableBytes_ = 0;
};

} // namespace sorvane
