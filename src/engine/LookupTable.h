#pragma once

#include <QString>

#include <vector>

namespace sorvane {

// A piecewise linear function given by points with strictly increasing x: linear between two
// points, the end values held outside the first and last.
class LookupTable {
public:
    // Reads "x1 y1 x2 y2 ...": numbers separated by blanks, tabs, line breaks, commas or
    // semicolons. Raises EngineError naming `owner` for an empty table, an odd count, a text that
    // is not a number, or x values that do not strictly increase.
    static LookupTable fromText(const QString& text, const QString& owner);

    double valueAt(double x) const;
    std::size_t size() const { return xs_.size(); }

private:
    std::vector<double> xs_;
    std::vector<double> ys_;
};

} // namespace sorvane
