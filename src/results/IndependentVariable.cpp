/*
 * Maps a data row number to the value index a variable has there.
 */
#include "results/IndependentVariable.h"

namespace sorvane {

uint32_t IndependentVariable::valueIndex(uint32_t row) const {
    if (stride_ == 0 || stridesPerCycle_ == 0)
        return 0;
    return (row / stride_) % stridesPerCycle_;
}

} // namespace sorvane
