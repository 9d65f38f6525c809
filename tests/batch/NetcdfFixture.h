#pragma once

#include "BatchTestSupport.h"

namespace sorvane::test {

// A copy of the field example swept over two steppers (rain: 0, 2, 4; boost: 1, 2) on its 2 × 2
// grid, each cell starting with its own soil water, recording every output and writing the
// available water and the yield to output files of their own (one line a row, every cell's
// value): the fixture of the NetCDF exports.
struct GridSweep {
    ExampleCopy examples;
    QString document;
    static constexpr int rainValues = 3;
    static constexpr int boostValues = 2;
    static constexpr int days = 60;
    static constexpr int rows = rainValues * boostValues * days;

    GridSweep();
};

} // namespace sorvane::test
