/*
 * Turns a run's settings into its day and stepper variables, giving each a stride so that a data
 * row number and a set of value indices determine each other. Builder first lets checkSettings
 * refuse the settings, then makes the day and walks the steppers from last to first, multiplying
 * their counts into strides and checking each product against the memory limits. The first step to
 * fail leaves its message for the caller. rowOf is the way back from value indices to a row.
 */
#include "results/IndependentVariableList.h"

#include "document/SettingKeys.h"
#include "document/SettingsCheck.h"
#include "document/SettingsRecord.h"

#include <QDateTime>
#include <cmath>

namespace sorvane {
namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// A count formed in single precision, or nothing when it is not a count at all.
std::optional<uint32_t> truncatedCount(float quotient, double plus) {
    // A step of 0 makes the quotient infinite or NaN, and converting either to an integer is
    // undefined.
    if (!std::isfinite(quotient))
        return std::nullopt;
    // The addition is done in double because a float cannot hold every large count: 16777216 + 1
    // would stay 16777216.
    const double count = static_cast<double>(std::trunc(quotient)) + plus;
    if (count < 0.0 || count > static_cast<double>(UINT32_MAX))
        return std::nullopt;
    return static_cast<uint32_t>(count);
}

// The start day may be held as a date-time or as text; a value of another type is read through its
// text form.
QDateTime startDate(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return dateFromText(value.toString());
}

// Keeps references to the settings and limits, so both must outlive it; it is used as a temporary
// for a single build.
class Builder {
public:
    Builder(const QVariantMap& settings, const MemoryLimits& limits)
        : settings_(settings), limits_(limits) {}

    std::optional<IndependentVariableList> build(QString* error) {
        // The window marks the same problems where they are typed, in the same words.
        // Only the settings the list is made of count here; the model, the grid and the other
        // rows are the run's to check.
        static const QStringList keys{SettingKeys::startDay, SettingKeys::stepsPerDay,
                                      SettingKeys::runLength, SettingKeys::reportStep,
                                      SettingKeys::steppers};
        for (const SettingProblem& problem : checkSettings(settings_)) {
            if (!keys.contains(problem.key))
                continue;
            if (error)
                *error = problem.message;
            return std::nullopt;
        }
        auto list = buildOrFail();
        if (!list && error)
            *error = error_;
        return list;
    }

private:
    // The day varies fastest, so strides grow from the end of the list. With steppers of 3 and 4
    // values and a day of 10, the day has stride 1, the second stepper 10, the first 40, and there
    // are 120 rows.
    std::optional<IndependentVariableList> buildOrFail() {
        std::optional<IndependentVariable> day = makeDay();
        if (!day)
            return std::nullopt;
        std::vector<IndependentVariable> reversed{*day};

        uint64_t product = 1;
        uint32_t previousCount = day->stridesPerCycle();
        const QVariantList steppers = settings_.value(SettingKeys::steppers).toList();
        for (qsizetype row = steppers.size() - 1; row >= 0; --row) {
            const Row stepper = steppers[row].toMap();
            std::optional<IndependentVariable> variable = makeStepper(stepper, row);
            if (!variable)
                return std::nullopt;
            product *= previousCount;
            // Must come before the cast to 32 bits and before the next multiplication, since both
            // count on a product below 2^32.
            if (!withinRowBound(product, stepper))
                return std::nullopt;
            variable->setStride(static_cast<uint32_t>(product));
            previousCount = variable->stridesPerCycle();
            reversed.push_back(std::move(*variable));
        }
        // Takes in the one count not yet multiplied: the first stepper's, or the day's when there
        // are no steppers. A refusal here is therefore laid to that setting.
        product *= previousCount;
        if (!withinRowBound(product, steppers.isEmpty() ? Row() : steppers.front().toMap()))
            return std::nullopt;

        IndependentVariableList list;
        // The variables were gathered fastest first; reversing them gives the steppers in table
        // order with the day last.
        list.variables.assign(reversed.rbegin(), reversed.rend());
        list.nRowsOfData = static_cast<uint32_t>(product);
        return list;
    }

    bool withinRowBound(uint64_t product, const Row& stepper) {
        // Both factors are below 2^32, so the 64-bit product is exact.
        const auto refusal = limits_.refuseRows(product);
        if (!refusal)
            return true;
        const QString where = stepper.isEmpty()
                                  ? QStringLiteral("Run length and Report step")
                                  : QStringLiteral("the stepper %1")
                                        .arg(stepper.value(SettingKeys::portPath).toString());
        // The refusal's last character is cut off so that the place can be added before a closing
        // full stop. An empty row stands for the day, which has no port path to name.
        error_ = *refusal;
        error_.chop(1);
        error_ += QStringLiteral(" (at %1).").arg(where);
        return false;
    }

    // A setting the checks have found to be a finite number above 0 (the run length: 0 or above).
    float positive(const QString& key) const { return recordNumber(settings_.value(key)); }

    // With report step 12, 24 steps per day, run length 10 and a start on 1 January, the step is
    // 0.5 day and the count 20. Values run from 1 to 10.5, stop is 10 and the held value 6.
    std::optional<IndependentVariable> makeDay() {
        const float reportStep = positive(SettingKeys::reportStep);
        const float stepsPerDay = positive(SettingKeys::stepsPerDay);
        const float reportStepInDays = reportStep / stepsPerDay;
        // A run of length 0 is a run of one day.
        const float asked = recordNumber(settings_.value(SettingKeys::runLength));
        const float runLength = asked == 0.0f ? 1.0f : asked;
        const QDateTime date = startDate(settings_.value(SettingKeys::startDay));
        const float firstDay = static_cast<float>(date.toUTC().date().dayOfYear());

        // Nothing is added to the quotient, unlike for a stepper: the run length is a duration,
        // and the report at its very end is not counted. A run shorter than one report step
        // truncates to 0.
        const auto count = truncatedCount(runLength / reportStepInDays, 0.0);
        if (!count) {
            error_ = QStringLiteral("Run length, Steps per day and Report step do not give a "
                                    "usable number of reports.");
            return std::nullopt;
        }

        IndependentVariable day;
        day.setName(s("day"));
        day.setStart(firstDay);
        day.setStop((runLength + firstDay) - 1.0f);
        day.setStep(reportStepInDays);
        day.setConstant(0.5f * runLength + firstDay);
        day.setStride(1);
        day.setStridesPerCycle(*count);
        day.setFunction(0);
        return day;
    }

    // Leaves the stride at 0; buildOrFail sets it once the counts of the faster variables are
    // known. The index is zero-based, the number in the message one-based.
    std::optional<IndependentVariable> makeStepper(const Row& row, qsizetype index) {
        const QString portPath = row.value(SettingKeys::portPath).toString();
        const QString where = QStringLiteral("stepper %1 (%2)").arg(index + 1).arg(portPath);
        // The checks have found all three finite, the step above 0 and the stop not below the
        // start.
        const float a = recordNumber(row.value(SettingKeys::start));
        const float b = recordNumber(row.value(SettingKeys::stop));
        const float c = recordNumber(row.value(SettingKeys::step));
        // The arguments go in the order start, step, stop, not in the order read above.
        const auto count = stepperValueCount(a, c, b);
        if (!count) {
            error_ = QStringLiteral("The range of %1 holds too many steps.").arg(where);
            return std::nullopt;
        }

        IndependentVariable variable;
        variable.setName(portPath);
        variable.setFunction(0);
        variable.setStart(a);
        // The stop is kept as given even when no value reaches it: 0 to 10 by 3 gives 0, 3, 6 and
        // 9.
        variable.setStop(b);
        variable.setConstant((a + b) * 0.5f);
        variable.setStep(c);
        variable.setStridesPerCycle(*count);
        return variable;
    }

    const QVariantMap& settings_;
    const MemoryLimits& limits_;
    QString error_;
};

} // namespace

// Inverse of IndependentVariable::valueIndex: with strides 40, 10 and 1, indices 2, 1 and 5 give
// row 95. Missing trailing indices count as 0 and surplus ones are ignored; indices are not
// checked against stridesPerCycle.
uint32_t IndependentVariableList::rowOf(const std::vector<uint32_t>& valueIndices) const {
    uint32_t row = 0;
    for (std::size_t i = 0; i < variables.size() && i < valueIndices.size(); ++i)
        row += valueIndices[i] * variables[i].stride();
    return row;
}

std::optional<IndependentVariableList> constructIndependentVariables(const QVariantMap& settings,
                                                                     const MemoryLimits& limits,
                                                                     QString* error) {
    return Builder(settings, limits).build(error);
}

std::optional<IndependentVariableList> constructIndependentVariables(const QVariantMap& settings,
                                                                     QString* error) {
    return constructIndependentVariables(settings, MemoryLimits::ofThisMachine(), error);
}

std::optional<IndependentVariableList> constructIndependentVariables(const SettingsRecord& settings,
                                                                     QString* error) {
    return constructIndependentVariables(settings.values(), error);
}

// The 1 added counts the start itself, so equal start and stop give one value when the step is not
// 0.
std::optional<uint32_t> stepperValueCount(float start, float step, float stop) {
    const float difference = stop - start;
    return truncatedCount(difference / step, 1.0);
}

} // namespace sorvane
