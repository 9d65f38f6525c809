#pragma once

#include "common/MemoryLimits.h"
#include "results/IndependentVariable.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

class SettingsRecord;

// The independent variables of one run: the steppers in the order of the steppers table, then
// the day, with the number of data rows the results file holds for them.
struct IndependentVariableList {
    std::vector<IndependentVariable> variables;
    uint32_t nRowsOfData = 0;

    // Row r has value index (r / stride) mod stridesPerCycle for every variable; this is the
    // row of the given value indices (one per variable, in list order).
    uint32_t rowOf(const std::vector<uint32_t>& valueIndices) const;
};

// Builds the list from the settings ("reportStep", "stepsPerDay", "runLength", "startDay" and
// the rows of "steppers"). Counts and strides are formed exactly as the application and the
// engine both expect, in single precision. Settings of the list that checkSettings refuses (the
// start day, steps per day, run length, report step and the steppers) give nothing and the first
// refusal's message; so do counts whose product leaves 32 bits or needs
// more memory than the machine has, at one value a row (MemoryLimits), with an error naming the
// setting.
std::optional<IndependentVariableList> constructIndependentVariables(const QVariantMap& settings,
                                                                     QString* error = nullptr);
std::optional<IndependentVariableList> constructIndependentVariables(const QVariantMap& settings,
                                                                     const MemoryLimits& limits,
                                                                     QString* error = nullptr);
std::optional<IndependentVariableList> constructIndependentVariables(const SettingsRecord& settings,
                                                                     QString* error = nullptr);

// How many values a stepper from `start` by `step` to `stop` has: trunc((stop - start) / step) + 1,
// in single precision (start 1.1, step 1.1, stop 11 gives 9, the last 9.900001). Nothing when
// the quotient is not a finite number or the count leaves 32 bits.
std::optional<uint32_t> stepperValueCount(float start, float step, float stop);

} // namespace sorvane
