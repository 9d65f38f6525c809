/*
 * Turns the values of one row into text: a line for the results file with the row number, the
 * independent values and the responses, and a line for each output file. There are two ways to the
 * same text. `appendRow` formats a state holding the whole grid straight into the lines, while
 * `cellParts` formats one piece of the grid and `joinParts` puts the pieces together, so
 * separators and braces must stay alike in both. The state's values are narrowed to float and
 * checked before they are written.
 */
#include "engine/RowFormatter.h"

#include <charconv>
#include <cmath>

namespace sorvane {
namespace {

void appendFloat(QByteArray& line, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, qsizetype(result.ptr - buffer));
}

// Writes a line straight into room made at the end of a QByteArray, and gives back what it did
// not use when it goes: one allocation for a whole row instead of one for every number.
class LineWriter {
public:
    // The most characters a number takes, a float or a row number.
    static constexpr qsizetype numberRoom = 24;

    LineWriter(QByteArray& line, qsizetype room) : line_(line) {
        const qsizetype start = line.size();
        line.resize(start + room);
        // Taken only after the resize, which may move the bytes. Nothing else may change `line`
        // while the writer lives, or `next_` could point into freed memory.
        next_ = line.data() + start;
    }
    ~LineWriter() { line_.resize(qsizetype(next_ - line_.data())); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void put(char c) { *next_++ = c; }
    void put(const char (&text)[3]) {
        next_[0] = text[0];
        next_[1] = text[1];
        next_ += 2;
    }
    template <class Number> void number(Number value) {
        // The limit given here is not the end of the real room, so whoever makes the writer has to
        // count `numberRoom` for every number.
        next_ = std::to_chars(next_, next_ + numberRoom, value).ptr;
    }

private:
    QByteArray& line_;
    char* next_ = nullptr;
};

} // namespace

RowFormatter::RowFormatter(std::vector<Column> responses, std::vector<Column> outputFiles,
                           uint32_t cells)
    : responses_(std::move(responses)), outputFiles_(std::move(outputFiles)), cells_(cells) {}

const RowFormatter::Column& RowFormatter::column(uint32_t index) const {
    return index < responses_.size() ? responses_[index] : outputFiles_[index - responses_.size()];
}

std::optional<RowFormatter::Unwritable> RowFormatter::cellParts(std::vector<QByteArray>& parts,
                                                                const CellBlockState& state) const {
    parts.resize(columnCount());
    for (uint32_t j = 0; j < columnCount(); ++j) {
        const uint32_t slot = column(j).slot;
        const char* separator = j < responses_.size() ? ", " : "\t";
        QByteArray& part = parts[j];
        part.clear();
        for (uint32_t c = 0; c < state.cells; ++c) {
            const double exact = state.value(c, slot);
            const float value = static_cast<float>(exact);
            // Tested after the narrowing: 1e39 is finite as a double but not as a float. The
            // double is what goes into `Unwritable`, so that the error shows the value as it was
            // computed.
            if (!std::isfinite(value))
                return Unwritable{j, state.firstCell + c, exact};
            if (c > 0)
                part += separator;
            appendFloat(part, value);
        }
    }
    return std::nullopt;
}

void RowFormatter::appendLead(QByteArray& line, uint32_t row,
                              std::span<const float> independent) const {
    line += QByteArray::number(row);
    for (const float value : independent) {
        line += '\t';
        appendFloat(line, value);
    }
}

void RowFormatter::joinParts(RunText& text, uint32_t row, std::span<const float> independentValues,
                             const std::vector<std::vector<QByteArray>>& parts) const {
    text.outputs.resize(outputFiles_.size());
    appendLead(text.results, row, independentValues);
    // Taken from the whole grid, not from a piece: a piece of one cell still belongs inside braces
    // when the grid has more.
    const bool grouped = cells_ > 1;
    for (uint32_t j = 0; j < columnCount(); ++j) {
        const bool response = j < responses_.size();
        QByteArray& line = response ? text.results : text.outputs[j - responses_.size()];
        if (response)
            line += grouped ? "\t{" : "\t";
        // The pieces meet with the separator `cellParts` uses within them: `1, 2` and `3` become
        // `{1, 2, 3}`. Each piece has to hold at least one cell, or a separator is left over.
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (p > 0)
                line += response ? ", " : "\t";
            line += parts[p][j];
        }
        if (response && grouped)
            line += '}';
        if (!response)
            line += '\n';
    }
    text.results += '\n';
}

std::optional<RowFormatter::Unwritable>
RowFormatter::firstUnwritable(const CellBlockState& state) const {
    for (uint32_t j = 0; j < columnCount(); ++j) {
        const uint32_t slot = column(j).slot;
        for (uint32_t c = 0; c < state.cells; ++c) {
            const double exact = state.value(c, slot);
            if (!std::isfinite(static_cast<float>(exact)))
                return Unwritable{j, state.firstCell + c, exact};
        }
    }
    return std::nullopt;
}

// The same text as `cellParts` and `joinParts` give for the whole grid in one part, written
// without the parts in between.
void RowFormatter::appendRow(RunText& text, uint32_t row, std::span<const float> independentValues,
                             const CellBlockState& state) const {
    // The whole row is checked first, so `text` is unchanged when this throws and the writers
    // below meet only finite state values.
    if (const auto bad = firstUnwritable(state))
        throw unwritableError(*bad, row);
    const qsizetype valueRoom = LineWriter::numberRoom + 2;
    const qsizetype cells = state.cells;
    const bool grouped = cells_ > 1;
    {
        // Room for 24 characters of row number and 1 line break, 26 for each independent value,
        // and for each response 3 for the tab and braces plus 26 a cell, separator included. Two
        // independent values and one response of four cells get 25 + 52 + 107 = 184.
        LineWriter line(text.results, LineWriter::numberRoom + 1 +
                                          qsizetype(independentValues.size()) * (valueRoom) +
                                          qsizetype(responses_.size()) * (3 + cells * valueRoom));
        line.number(row);
        for (const float value : independentValues) {
            line.put('\t');
            line.number(value);
        }
        for (const Column& response : responses_) {
            line.put('\t');
            if (grouped)
                line.put('{');
            for (uint32_t c = 0; c < state.cells; ++c) {
                if (c > 0)
                    line.put(", ");
                line.number(static_cast<float>(state.value(c, response.slot)));
            }
            if (grouped)
                line.put('}');
        }
        line.put('\n');
    }
    text.outputs.resize(outputFiles_.size());
    for (std::size_t j = 0; j < outputFiles_.size(); ++j) {
        LineWriter line(text.outputs[j], 1 + cells * valueRoom);
        for (uint32_t c = 0; c < state.cells; ++c) {
            if (c > 0)
                line.put('\t');
            line.number(static_cast<float>(state.value(c, outputFiles_[j].slot)));
        }
        line.put('\n');
    }
}

// Returned rather than thrown, so code that got an `Unwritable` from `cellParts`, which knows no
// row, can raise it with the row added.
EngineError RowFormatter::unwritableError(const Unwritable& where, uint32_t row) const {
    return EngineError(QStringLiteral("the value of %1 in row %2 is too large to write (%3)")
                           .arg(column(where.column).label)
                           .arg(row)
                           .arg(where.value));
}

} // namespace sorvane
