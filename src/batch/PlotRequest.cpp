/*
 * Translates the texts of a PlotRequest into choices on a PlotSelection, and parses the image
 * size. selectPlot loads the run's variables, then applies axes, held values and included
 * variables in that order, stopping at the first error. All three steps resolve names through
 * findVariable, so the naming rules are the same for each option. Variables are handled by their
 * position in the selection's lists, which is how two spellings of one name are recognised as the
 * same variable.
 */
#include "batch/PlotRequest.h"

#include "batch/BatchOutput.h"
#include "common/FailWith.h"

#include "common/NumberText.h"
#include "results/CurrentIndexSet.h"
#include "results/DependentVariableList.h"
#include "results/FunctionChoice.h"
#include "results/IndependentVariableList.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

QString withoutLeadingSlash(const QString& name) {
    return name.startsWith(QLatin1Char('/')) ? name.mid(1) : name;
}

QString lastComponent(const QString& name) {
    return name.section(QLatin1Char('/'), -1);
}

// The message lists the accepted names, so a mistyped name can be corrected from the error alone.
// `kind` fills both places marked %1.
QString unknownName(const QString& kind, const QString& name, const QStringList& names) {
    return QStringLiteral("unknown %1 variable \"%2\" (the %1 variables are: %3)")
        .arg(kind, name, names.join(QStringLiteral(", ")));
}

QStringList independentNames(const std::vector<IndependentVariable>& variables) {
    QStringList names;
    for (const IndependentVariable& variable : variables)
        names << variable.name();
    return names;
}

// The values a held variable can take: from its start to the larger of its stop and its last
// value.
std::pair<float, float> heldRange(const IndependentVariable& variable) {
    // A variable without values has no last index, and count - 1 would wrap round to a huge
    // unsigned number; its start stands in for the last value.
    const uint32_t count = variable.stridesPerCycle();
    const float last = count > 0 ? variable.value(count - 1) : variable.start();
    return {variable.start(), std::max(variable.stop(), last)};
}

// Marks one or two variables as axes. The selection may already be changed when a later step
// fails, so callers should not use it after a false result.
bool chooseAxes(const QStringList& axes, PlotSelection& selection, QString* error) {
    if (axes.isEmpty())
        return failWith(error,
                        QStringLiteral("no --axis given: name one or two independent variables"));
    if (axes.size() > 2)
        return failWith(error, QStringLiteral("at most two --axis variables can be plotted"));
    const QStringList names = independentNames(selection.independentVariables());
    std::vector<qsizetype> chosen;
    for (const QString& axis : axes) {
        const qsizetype index = findVariable(names, axis);
        if (index < 0)
            return failWith(error, unknownName(QStringLiteral("independent"), axis, names));
        // Compares positions, not texts, so "/a/x" and "x" are caught as the same axis when both
        // resolve to one variable.
        if (std::find(chosen.begin(), chosen.end(), index) != chosen.end())
            return failWith(error,
                            QStringLiteral("%1 is given as an axis twice").arg(names[index]));
        chosen.push_back(index);
    }
    // As in the window's function choosers: the first choice takes the first axis code, the
    // second the other. The codes only mark the axes; the run's order of the variables says
    // which runs across.
    uint32_t code = FirstAxisFunction;
    for (qsizetype index : chosen)
        selection.chooseFunction(static_cast<size_t>(index), code++);
    return true;
}

bool holdValues(const QStringList& holds, PlotSelection& selection, QString* error) {
    const QStringList names = independentNames(selection.independentVariables());
    std::vector<qsizetype> held;
    for (const QString& hold : holds) {
        // Splits at the last equals sign, so a name may contain one: "a=b=3" holds "a=b" at 3. A
        // text with no sign, or with nothing before it, is refused.
        const qsizetype equals = hold.lastIndexOf(QLatin1Char('='));
        if (equals <= 0)
            return failWith(error, QStringLiteral("--hold \"%1\" is not NAME=VALUE").arg(hold));
        const QString name = hold.left(equals);
        const qsizetype index = findVariable(names, name);
        if (index < 0)
            return failWith(error, unknownName(QStringLiteral("independent"), name, names));
        const IndependentVariable& variable =
            selection.independentVariables()[static_cast<size_t>(index)];
        // Relies on chooseAxes having run, because a variable is known as an axis only by the
        // function code set there.
        if (isAxisFunction(variable.function()))
            return failWith(
                error, QStringLiteral("%1 is an axis and cannot be held").arg(variable.name()));
        if (std::find(held.begin(), held.end(), index) != held.end())
            return failWith(error, QStringLiteral("%1 is held twice").arg(variable.name()));
        held.push_back(index);
        const auto value = parseWholeFloat(QStringView(hold).mid(equals + 1));
        if (!value || !std::isfinite(*value))
            return failWith(error, QStringLiteral("the value \"%1\" for %2 is not a number")
                                       .arg(hold.mid(equals + 1), variable.name()));
        const auto [low, high] = heldRange(variable);
        // Needed because nearestValueIndex clamps: without this test a value far outside the range
        // would quietly become the first or last one.
        if (*value < low || *value > high)
            return failWith(
                error,
                QStringLiteral("the value %1 lies outside the range of %2 (%3 to %4)")
                    .arg(floatText(*value), variable.name(), floatText(low), floatText(high)));
        // The window's value controls hold a variable at one of its values.
        selection.holdAt(static_cast<size_t>(index), nearestValueIndex(variable, *value));
    }
    return true;
}

bool includeVariables(const QStringList& includes, PlotSelection& selection, QString* error) {
    const auto& choices = selection.dependentVariables();
    if (includes.isEmpty()) {
        // Only the inclusion is set, so the scales stay as setVariables left them.
        for (size_t j = 0; j < choices.size(); ++j)
            selection.setIncluded(j, true);
        return true;
    }
    QStringList names;
    for (const PlotSurfaceChoice& choice : choices)
        names << choice.name;
    for (const QString& include : includes) {
        QString name = include;
        float scale = 1.0f;
        // A scale is what follows the last colon when it reads as a number; a name may itself
        // hold a colon.
        const qsizetype colon = include.lastIndexOf(QLatin1Char(':'));
        // The whole text is tried as a name first, so a variable called "a:2" is taken whole at
        // scale 1. Otherwise "T:2" gives the name "T" and scale 2, and "T:x" is refused for its
        // scale. A leading colon is not split off, so ":2" is looked up as a name.
        if (colon > 0 && findVariable(names, include) < 0) {
            const auto value = parseWholeFloat(QStringView(include).mid(colon + 1));
            if (!value || !std::isfinite(*value))
                return failWith(error,
                                QStringLiteral("the scale \"%1\" in --include \"%2\" is not a "
                                               "number")
                                    .arg(include.mid(colon + 1), include));
            name = include.left(colon);
            scale = *value;
        }
        const qsizetype index = findVariable(names, name);
        if (index < 0)
            return failWith(error, unknownName(QStringLiteral("dependent"), name, names));
        // A record listed twice (two equal labels) is one variable to the user.
        for (size_t j = 0; j < choices.size(); ++j) {
            if (choices[j].name == names[index]) {
                selection.setIncluded(j, true);
                selection.setScale(j, scale);
            }
        }
    }
    return true;
}

} // namespace

// Full names are tried before last components, so with "/a/x" and "x" in the list, "x" finds the
// second. "a/x" finds "/a/x", but a name with a slash that matches no full name is not tried as a
// partial path. An empty name is turned away first, as it would match the empty last component of
// a name ending in a slash.
qsizetype findVariable(const QStringList& names, const QString& name) {
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] == name || withoutLeadingSlash(names[i]) == withoutLeadingSlash(name))
            return i;
    }
    if (name.contains(QLatin1Char('/')))
        return -1;
    // By the last component alone only when no other variable shares it.
    qsizetype found = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (lastComponent(names[i]) != name)
            continue;
        // Equal full names do not make a component ambiguous: two entries "/a/x" give the first
        // position, while "/a/x" and "/b/x" give -1.
        if (found < 0)
            found = i;
        else if (names[found] != names[i])
            return -1;
    }
    return found;
}

uint32_t nearestValueIndex(const IndependentVariable& variable, float value) {
    const uint32_t count = variable.stridesPerCycle();
    // Written as a negated comparison so that a NaN step also ends here, along with zero and
    // negative ones, before the division.
    if (count == 0 || !(variable.step() > 0.0f))
        return 0;
    const double position =
        (static_cast<double>(value) - variable.start()) / static_cast<double>(variable.step());
    // Clamped before the cast, since converting a negative or too large double to an unsigned
    // integer is undefined. With start 2, step 0.5 and five values, 3.3 lies at position 2.6 and
    // gives index 3, while 10 lies at 16 and gives index 4.
    const double nearest = std::clamp(std::round(position), 0.0, static_cast<double>(count - 1));
    return static_cast<uint32_t>(nearest);
}

bool selectPlot(const PlotRequest& request, const IndependentVariableList& independent,
                const std::vector<DependentVariable>& dependent, PlotSelection& selection,
                QString* error) {
    // Every choice as a finished run brings it: all held, nothing included.
    selection.setVariables(independent.variables, PlotSelection::surfaceChoices(dependent));
    selection.setSwapAxes(request.swapAxes);
    // The order matters: holdValues can refuse a held axis only after the axes are chosen.
    return chooseAxes(request.axes, selection, error) &&
           holdValues(request.holds, selection, error) &&
           includeVariables(request.includes, selection, error);
}

std::optional<QSize> parseImageSize(const QString& text, QString* error) {
    // At most nine digits a side keeps toInt within an int, so the limits are tested on the true
    // number. "800 x 600" is accepted; "0x600" fits the pattern but fails the range test.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,9})\\s*[xX×]\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (width >= 1 && height >= 1 && width <= maxImageSide && height <= maxImageSide)
            return QSize(width, height);
    }
    failWith(error, QStringLiteral("--size \"%1\" is not WxH with sides from 1 to %2")
                        .arg(text)
                        .arg(maxImageSide));
    return std::nullopt;
}

} // namespace sorvane
