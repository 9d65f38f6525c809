#include "results/DependentVariableList.h"

#include "common/Log.h"
#include "document/ModelNode.h"
#include "document/ModelPaths.h"
#include "results/ResultsFileReader.h"

#include <QHash>
#include <cmath>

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
    for (int i = 0; i < node.childCount(); ++i) {
        const ModelNode& child = *node.child(i);
        // Only the group nodes are taken for groups, so a component that happens to be named
        // "inputs" or "outputs" is still searched like any other.
        if (child.isGroup() && child.name() == outputsName) {
            for (int p = 0; p < child.childCount(); ++p) {
                const ModelNode& port = *child.child(p);
                if (textBoolValue(
                        port.representedObject().value(QStringLiteral("recordp")).toString()))
                    list.push_back(recordFor(port));
            }
        } else if (child.isGroup() && child.name() == inputsName) {
            continue;
        } else {
            collectRecordersFrom(child, list);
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
    double r = v, g = t, b = p;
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

void colorByHue(std::vector<DependentVariable>& variables) {
    if (variables.empty())
        return;
    const float step = static_cast<float>(1.0 / static_cast<double>(variables.size()));
    float hue = 0.0f;
    for (DependentVariable& variable : variables) {
        variable.setColor(hue, colorWithDeviceHue(hue, 1.0, 1.0, 1.0));
        hue += step;
    }
}

DependentVariableList constructDependentVariables(const std::vector<ModelNode*>& topLevelNodes,
                                                  uint32_t independentCount,
                                                  const ResultsFileReader& reader,
                                                  AlertPresenter& alerts, QString* headerError) {
    const std::vector<DependentVariable> recorders = collectRecorders(topLevelNodes);
    DependentVariableList list;
    list.responseVariableLabels = reader.readHeader(
        independentCount + 1, static_cast<uint32_t>(recorders.size()), alerts, headerError);
    list.variables = matchLabels(recorders, list.responseVariableLabels);
    colorByHue(list.variables);
    return list;
}

} // namespace sorvane
