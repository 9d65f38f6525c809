#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"
#include "engine/EvaluatorContext.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace sorvane {

// "QXWEATHER": a daily weather file named by "path" (relative to the model document), one
// record a day: the day (of the year, as the engine counts days), the minimum and the maximum
// temperature, the days following each other one by one. The weather of a step is the record
// of its whole day, held through the day. Outputs "tmin", "tmax", "tavg" (their mean) and
// "degreeDays" (single sine with a horizontal cutoff between "lowerThreshold", 0 when absent,
// and "upperThreshold", none when absent).
class WeatherEvaluator : public ComponentEvaluator {
public:
    // Reads the file through `context` and works out every day's outputs. Raises EngineError
    // naming the component and the file for a missing path, thresholds out of order, and a
    // record that is short, out of step with the days before it, or has tmin above tmax.
    WeatherEvaluator(const ComponentDefinition& component, EvaluatorContext& context);

    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;
    bool evaluatesInPlace() const override { return true; }
    void evaluateInPlace(const CellPorts& ports, std::span<double> state, const StepTime& time,
                         const CellPlace& place) override;
    // A day's record holds through the last step of that day.
    bool outputsHoldForAWhile() const override { return true; }
    double heldThrough() const override { return heldThrough_; }

private:
    // Points `held_` at the record of `time`'s day, looked up once a day.
    void holdDayOf(const StepTime& time);

    enum Column { Tmin, Tmax, Tavg, DegreeDays, ColumnCount };
    QString path_;
    QString filePath_;
    double firstDay_ = 0;
    std::vector<std::array<double, ColumnCount>> days_;
    std::vector<double> lastDays_;      // per record, the last step day that reads it
    std::vector<Column> outputColumns_; // per output
    // The day whose record the last step read (its floor), and that record.
    double heldDay_ = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, ColumnCount>* held_ = nullptr;
    // The last step day that reads the held record.
    double heldThrough_ = -std::numeric_limits<double>::infinity();
};

} // namespace sorvane
