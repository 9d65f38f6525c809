/*
 * Turns a run's results into a summary, either as plain text or as a JSON object. summaryText and
 * summaryJson walk the same lists: first the independent variables, then the dependent ones, whose
 * index also selects their column maximum in the simulation data. Both use the same helpers for
 * labels, colours and maxima, so a change to one of these shows in both forms.
 */
#include "batch/ResultsSummary.h"

#include "batch/BatchResults.h"
#include "common/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sorvane {

namespace {

// The shortest decimal of the float, as a JSON number that reads back as that float.
QJsonValue jsonNumber(float value) {
    // JSON has no infinity or NaN, so such a value is written as a string instead of a number.
    if (!std::isfinite(value))
        return QJsonValue(floatText(value));
    // Going through the text keeps the digits short: 0.1f widened straight to double would print
    // as 0.10000000149011612, while "0.1" parsed as a double prints as 0.1.
    return QJsonValue(floatText(value).toDouble());
}

QString label(const DependentVariable& variable) {
    // The part after the last slash: "a/b/c" gives "c", and a name without a slash is its own
    // label.
    return variable.name().section(QLatin1Char('/'), -1);
}

// A column's largest value; none when the run has no rows, whose maximum would only be the
// reader's starting value.
std::optional<float> maximum(const SimulationData& data, size_t column) {
    // The second test covers a dependent variable without a column in yMax, which would otherwise
    // be read past its end.
    if (data.nRowsOfData == 0 || column >= data.yMax.size())
        return std::nullopt;
    return data.yMax[column];
}

QString maximumText(const std::optional<float>& value) {
    return value ? floatText(*value) : QStringLiteral("none (no rows)");
}

QJsonValue maximumJson(const std::optional<float>& value) {
    // A missing maximum stays in the object as null, so the key is there for each variable.
    return value ? jsonNumber(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString colorText(float red, float green, float blue) {
    auto byte = [](float component) {
        // Clamping comes before scaling, so out-of-range components still give two hex digits: 1.2
        // becomes ff, and 0.5 gives 127.5, rounded to 128, which is 80.
        return static_cast<int>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
    };
    return QStringLiteral("#%1%2%3")
        .arg(byte(red), 2, 16, QLatin1Char('0'))
        .arg(byte(green), 2, 16, QLatin1Char('0'))
        .arg(byte(blue), 2, 16, QLatin1Char('0'));
}

QString summaryText(const BatchResults& results) {
    const IndependentVariableList& independent = results.independentVariables();
    const auto& dependent = results.dependentVariables();
    const SimulationData& data = results.simulationData();
    QString text;
    text += QStringLiteral("Independent variables: %1\n").arg(independent.variables.size());
    for (const IndependentVariable& variable : independent.variables)
        text += QStringLiteral("  %1: start %2, step %3, stop %4, stride %5, values %6\n")
                    .arg(variable.name(), floatText(variable.start()), floatText(variable.step()),
                         floatText(variable.stop()))
                    .arg(variable.stride())
                    .arg(variable.stridesPerCycle());
    // This count comes from the independent variable list; maximum() tests the simulation data's
    // own count.
    text += QStringLiteral("nRowsOfData: %1\n").arg(independent.nRowsOfData);
    text += QStringLiteral("Dependent variables: %1\n").arg(dependent.size());
    for (size_t j = 0; j < dependent.size(); ++j) {
        const DependentVariable& variable = dependent[j];
        const PlotColor& color = variable.color();
        // One arg call fills all four places at once, so a "%2" inside a variable's name is not
        // taken for a place to fill.
        text +=
            QStringLiteral("  %1: label %2, color %3, maximum %4\n")
                .arg(variable.name(), label(variable),
                     colorText(color.red, color.green, color.blue), maximumText(maximum(data, j)));
    }
    text += QStringLiteral("Results file: %1\n").arg(results.resultsPath());
    return text;
}

QByteArray summaryJson(const BatchResults& results) {
    const IndependentVariableList& independent = results.independentVariables();
    const auto& dependent = results.dependentVariables();
    const SimulationData& data = results.simulationData();

    QJsonArray independentArray;
    for (const IndependentVariable& variable : independent.variables)
        independentArray.append(QJsonObject{
            {QStringLiteral("name"), variable.name()},
            {QStringLiteral("start"), jsonNumber(variable.start())},
            {QStringLiteral("step"), jsonNumber(variable.step())},
            {QStringLiteral("stop"), jsonNumber(variable.stop())},
            {QStringLiteral("stride"), static_cast<qint64>(variable.stride())},
            {QStringLiteral("values"), static_cast<qint64>(variable.stridesPerCycle())},
        });
    QJsonArray dependentArray;
    for (size_t j = 0; j < dependent.size(); ++j) {
        const DependentVariable& variable = dependent[j];
        const PlotColor& color = variable.color();
        // "rgb" keeps the components unclamped and unrounded, beside the eight-bit colour text.
        dependentArray.append(QJsonObject{
            {QStringLiteral("name"), variable.name()},
            {QStringLiteral("label"), label(variable)},
            {QStringLiteral("color"), colorText(color.red, color.green, color.blue)},
            {QStringLiteral("rgb"),
             QJsonArray{jsonNumber(color.red), jsonNumber(color.green), jsonNumber(color.blue)}},
            {QStringLiteral("maximum"), maximumJson(maximum(data, j))},
        });
    }
    // QJsonObject keeps its keys sorted, so the output is in alphabetical order and not in the
    // order given here.
    const QJsonObject summary{
        {QStringLiteral("independentVariables"), independentArray},
        {QStringLiteral("nRowsOfData"), static_cast<qint64>(independent.nRowsOfData)},
        {QStringLiteral("dependentVariables"), dependentArray},
        {QStringLiteral("resultsFile"), results.resultsPath()},
    };
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

} // namespace sorvane
