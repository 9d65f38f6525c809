#include "engine/ClockComparisons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane {
namespace {

bool isComparison(int code) {
    switch (code) {
    case mu::cmLE:
    case mu::cmGE:
    case mu::cmNEQ:
    case mu::cmEQ:
    case mu::cmLT:
    case mu::cmGT:
        return true;
    default:
        return false;
    }
}

// "100 <= day" read the other way round: "day >= 100".
int mirrored(int code) {
    switch (code) {
    case mu::cmLE:
        return mu::cmGE;
    case mu::cmGE:
        return mu::cmLE;
    case mu::cmLT:
        return mu::cmGT;
    case mu::cmGT:
        return mu::cmLT;
    default:
        return code; // == and != read the same both ways
    }
}

constexpr double unending = std::numeric_limits<double>::infinity();

// The last clock value from `clock` on at which "clock <code> number" comes out as it does at
// `clock`, the clock going forward.
double sameThrough(int code, double number, double clock) {
    if (std::isnan(number))
        return unending; // every comparison with it comes out the same, always
    const double below = std::nextafter(number, -unending);
    switch (code) {
    case mu::cmLT: // true up to just below the number, false from it on
    case mu::cmGE:
        return clock < number ? below : unending;
    case mu::cmLE: // true up to the number itself, false past it
    case mu::cmGT:
        return clock <= number ? number : unending;
    default: // == and !=: one outcome below the number, another at it, the first again past it
        if (clock < number)
            return below;
        return clock == number ? number : unending;
    }
}

} // namespace

std::optional<ClockComparisons> ClockComparisons::of(const mu::ParserBase& parser,
                                                     const double* clock) {
    const mu::ParserByteCode& code = parser.GetByteCode();
    const mu::SToken* const tokens = code.GetBase();
    const std::size_t size = code.GetSize();
    const auto readsClock = [&](std::size_t i) {
        return i < size && tokens[i].Cmd == mu::cmVAR && tokens[i].Val.ptr == clock;
    };
    const auto isNumber = [&](std::size_t i) { return i < size && tokens[i].Cmd == mu::cmVAL; };
    ClockComparisons found;
    for (std::size_t i = 0; i < size; ++i) {
        const mu::ECmdCode cmd = tokens[i].Cmd;
        // Every other token that names a variable may name the clock: a product, a power.
        const bool namesVariable = cmd == mu::cmVAR || cmd == mu::cmVARMUL ||
                                   cmd == mu::cmVARPOW2 || cmd == mu::cmVARPOW3 ||
                                   cmd == mu::cmVARPOW4;
        if (!namesVariable || tokens[i].Val.ptr != clock)
            continue;
        // In the byte code a comparison of two pushed operands is the three tokens in a row,
        // whatever stands before them.
        if (readsClock(i) && isNumber(i + 1) && i + 2 < size && isComparison(tokens[i + 2].Cmd)) {
            found.comparisons_.push_back({tokens[i + 2].Cmd, tokens[i + 1].Val.data2});
            i += 2;
            continue;
        }
        if (readsClock(i) && i > 0 && isNumber(i - 1) && i + 1 < size &&
            isComparison(tokens[i + 1].Cmd)) {
            found.comparisons_.push_back({mirrored(tokens[i + 1].Cmd), tokens[i - 1].Val.data2});
            i += 1;
            continue;
        }
        return std::nullopt;
    }
    return found;
}

void ClockComparisons::add(const ClockComparisons& other) {
    comparisons_.insert(comparisons_.end(), other.comparisons_.begin(), other.comparisons_.end());
}

double ClockComparisons::sameThrough(double clock) const {
    double through = unending;
    for (const Comparison& comparison : comparisons_)
        through =
            std::min(through, sorvane::sameThrough(comparison.code, comparison.number, clock));
    return through;
}

} // namespace sorvane
