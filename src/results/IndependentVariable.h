#pragma once

#include <QString>
#include <cstdint>

namespace sorvane {

// One dimension of a run's results: the day, or one stepper swept over a range. Value index i
// stands for start + i × step; `stride` consecutive data rows share one value, and the value
// starts again at `start` after `stridesPerCycle` strides.
class IndependentVariable {
public:
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float stop() const { return stop_; }
    void setStop(float stop) { stop_ = stop; }
    float step() const { return step_; }
    void setStep(float step) { step_ = step; }
    // The value the variable is held at while it is not an axis.
    float constant() const { return constant_; }
    void setConstant(float constant) { constant_ = constant; }
    uint32_t stride() const { return stride_; }
    void setStride(uint32_t stride) { stride_ = stride; }
    uint32_t stridesPerCycle() const { return stridesPerCycle_; }
    void setStridesPerCycle(uint32_t count) { stridesPerCycle_ = count; }
    // 0 held, 1 or 2 axis variable.
    uint32_t function() const { return function_; }
    void setFunction(uint32_t function) { function_ = function; }
    uint32_t userOrder() const { return userOrder_; }
    void setUserOrder(uint32_t order) { userOrder_ = order; }

    // The value index this variable has in data row `row`; 0 for a variable without values.
    uint32_t valueIndex(uint32_t row) const;
    // start + index × step, in single precision.
    float value(uint32_t index) const { return start_ + static_cast<float>(index) * step_; }

private:
    QString name_;
    float start_ = 0.0f;
    float stop_ = 0.0f;
    float step_ = 0.0f;
    float constant_ = 0.0f;
    uint32_t stride_ = 0;
    uint32_t stridesPerCycle_ = 0;
    uint32_t function_ = 0;
    uint32_t userOrder_ = 0;
};

} // namespace sorvane
