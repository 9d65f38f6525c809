#include "results/DependentVariableList.h"

#include "common/Log.h"
#include "document/ModelNode.h"
#include "document/ModelPaths.h"
#include "results/ResultsHeader.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace sorvane {
namespace {

const QString outputsName = QStringLiteral("outputs");
const QString inputsName = QStringLiteral("inputs");

DependentVariable recordFor(const ModelNode& port) {
    QString name = pathForNode(port);
    name.replace(QStringLiteral("/outputs/"), QStringLiteral("/"));
    return DependentVariable(name, port.id());
}

} // namespace

QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

bool textBoolValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
           c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

void collectRecordersFrom(const ModelNode& node, std::vector<DependentVariable>& list) {
    // Depth first with a stack of its own: models nest tens of thousands of levels deep.
    struct Place {
        const ModelNode* node;
        int next; // the next child to look at
    };
    std::vector<Place> stack{{&node, 0}};
    while (!stack.empty()) {
        Place& place = stack.back();
        if (place.next == place.node->childCount()) {
            stack.pop_back();
            continue;
        }
        const ModelNode& child = *place.node->child(place.next++);
        // Only the group nodes are taken for groups, so a component that happens to be named
        // "inputs" or "outputs" is still searched like any other.
        if (child.isGroup() && child.name() == outputsName) {
            for (int p = 0; p < child.childCount(); ++p) {
                const ModelNode& port = *child.child(p);
                if (textBoolValue(
                        port.representedObject().value(QStringLiteral("recordp")).toString()))
                    list.push_back(recordFor(port));
            }
        } else if (!(child.isGroup() && child.name() == inputsName)) {
            stack.push_back({&child, 0});
        }
    }
}

std::vector<DependentVariable> collectRecorders(const std::vector<ModelNode*>& topLevelNodes) {
    std::vector<DependentVariable> list;
    for (const ModelNode* node : topLevelNodes) {
        if (node)
            collectRecordersFrom(*node, list);
    }
    return list;
}

std::vector<DependentVariable> matchLabels(const std::vector<DependentVariable>& recorders,
                                           const QStringList& labels) {
    QHash<QString, std::vector<const DependentVariable*>> byPortName;
    for (const DependentVariable& record : recorders)
        byPortName[lastPathComponent(record.name())].push_back(&record);
    QHash<QString, std::size_t> labelsSeen;
    std::vector<DependentVariable> matched;
    for (const QString& label : labels) {
        const auto found = byPortName.constFind(label);
        if (found == byPortName.constEnd()) {
            logLine(QStringLiteral("No recorded output is named \"%1\".").arg(label));
            continue;
        }
        const std::size_t k = labelsSeen[label]++;
        const auto& candidates = found.value();
        matched.push_back(*candidates[std::min(k, candidates.size() - 1)]);
    }
    return matched;
}

PlotColor colorWithDeviceHue(double hue, double saturation, double brightness, double alpha) {
    double h = std::fmod(hue, 1.0);
    if (h < 0.0)
        h += 1.0;
    const double sector = h * 6.0;
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const double f = sector - std::floor(sector);
    const double v = brightness;
    const double p = brightness * (1.0 - saturation);
    const double q = brightness * (1.0 - saturation * f);
    const double t = brightness * (1.0 - saturation * (1.0 - f));
    double r = 0, g = 0, b = 0;
    switch (i) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return PlotColor{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                     static_cast<float>(alpha)};
}

namespace {

// Hues the plot draws with leave out the band around pure blue, the colour of the axes.
constexpr double kBlueBandStart = 0.55;
constexpr double kBlueBandWidth = 0.2;
// Up to this many outputs get distinct hues at full strength; further ones repeat the hues in
// other strengths.
constexpr size_t kDistinctHues = 6;

struct Strength {
    double saturation;
    double brightness;
};
// Every strength is bright enough to stand out on the black background.
constexpr Strength kStrengths[] = {{1.0, 1.0}, {0.45, 1.0}, {1.0, 0.6}, {0.7, 0.8}};

double hueOutsideBlue(double t) {
    const double hue = t * (1.0 - kBlueBandWidth);
    return hue >= kBlueBandStart ? hue + kBlueBandWidth : hue;
}

// The step is taken in single precision and added up in single precision, so the hues are those
// the document's colours have always had (three outputs: exactly 0, 1/3 and 2/3 as floats).
void colorAroundCircle(std::vector<DependentVariable>& variables) {
    const auto step = static_cast<float>(1.0 / static_cast<double>(variables.size()));
    float hue = 0.0f;
    for (DependentVariable& variable : variables) {
        variable.setColor(hue, colorWithDeviceHue(double{hue}, 1.0, 1.0, 1.0));
        hue += step;
    }
}

} // namespace

void colorByHue(std::vector<DependentVariable>& variables, OutputColors scheme) {
    if (variables.empty())
        return;
    if (scheme == OutputColors::HueCircle) {
        colorAroundCircle(variables);
        return;
    }
    const size_t hues = std::min(variables.size(), kDistinctHues);
    for (size_t k = 0; k < variables.size(); ++k) {
        const size_t round = k / hues;
        // Later rounds sit half a step further round the circle, away from the first round's hues.
        const double t =
            (static_cast<double>(k % hues) + (round % 2 ? 0.5 : 0.0)) / static_cast<double>(hues);
        const auto hue = static_cast<float>(hueOutsideBlue(t));
        const Strength& strength = kStrengths[round % std::size(kStrengths)];
        variables[k].setColor(
            hue, colorWithDeviceHue(hue, strength.saturation, strength.brightness, 1.0));
    }
}

DependentVariableList constructDependentVariables(const std::vector<ModelNode*>& topLevelNodes,
                                                  uint32_t independentCount,
                                                  const ResultsHeader& header,
                                                  QString* headerError) {
    const std::vector<DependentVariable> recorders = collectRecorders(topLevelNodes);
    DependentVariableList list;
    list.responseVariableLabels =
        header.labels(independentCount + 1, static_cast<uint32_t>(recorders.size()), headerError);
    list.variables = matchLabels(recorders, list.responseVariableLabels);
    colorByHue(list.variables);
    return list;
}

} // namespace sorvane
