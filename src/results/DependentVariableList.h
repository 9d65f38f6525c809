#pragma once

#include "results/DependentVariable.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace sorvane {

class ModelNode;
struct ResultsHeader;

// What a finished run's header and model give: the header's response labels, and in their order
// the recorded outputs they name, coloured.
struct DependentVariableList {
    QStringList responseVariableLabels;
    std::vector<DependentVariable> variables;
};

// Appends a record for every recorded output below `node`: the outputs of its "outputs" group
// whose "recordp" reads as true, then those of its components, depth first; "inputs" groups are
// passed over. The node's own name is not looked at.
void collectRecordersFrom(const ModelNode& node, std::vector<DependentVariable>& list);

// The records of the outputs below the given top-level nodes, in walk order.
std::vector<DependentVariable> collectRecorders(const std::vector<ModelNode*>& topLevelNodes);

// The part of a record's name that a results file label names: after the last "/", a trailing
// "/" ignored. The engine labels its columns with it, so both sides match alike.
QString lastPathComponent(const QString& path);

// For each label in order, the record whose name ends with it (its last path component); labels
// without one are passed over. When several records share a last component, the k-th label of
// that name takes the k-th of them in walk order; more labels than records repeat the last.
std::vector<DependentVariable> matchLabels(const std::vector<DependentVariable>& recorders,
                                           const QStringList& labels);

// How the outputs of a run are coloured.
enum class OutputColors {
    // The k-th of D outputs gets the hue k / D at full saturation and brightness: one output is
    // red, two are red and cyan, three red, green and blue.
    HueCircle,
    // For many outputs: up to six hues spread evenly round the circle with the band around blue
    // (the axis colour) left out; beyond six, the hues come again in other saturations and
    // brightnesses, so that no two outputs, the axes or the black background share a colour.
    Distinct,
};

// Colours the outputs in list order, starting at red.
void colorByHue(std::vector<DependentVariable>& variables,
                OutputColors scheme = OutputColors::HueCircle);

// The device RGB colour of an HSV hue (a fraction of the circle: 0 red, 1/3 green, 2/3 blue).
PlotColor colorWithDeviceHue(double hue, double saturation, double brightness, double alpha);

// A text read as a truth value the way the document's flags have always been read: after leading
// white space, an optional sign and leading zeros, the first character is Y, y, T, t or 1 to 9.
bool textBoolValue(const QString& text);

// Collects the recorded outputs below the top-level nodes, takes the response labels from the
// results file's header (after `independentCount` + 1 leading fields) and matches and colours
// them. A header cut short or naming fewer outputs than are recorded sets `headerError`.
DependentVariableList constructDependentVariables(const std::vector<ModelNode*>& topLevelNodes,
                                                  uint32_t independentCount,
                                                  const ResultsHeader& header,
                                                  QString* headerError = nullptr);

} // namespace sorvane
