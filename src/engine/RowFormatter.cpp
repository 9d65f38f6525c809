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

} // namespace

RowFormatter::RowFormatter(std::vector<Column> responses, std::vector<Column> outputFiles,
                           uint32_t cells)
    : responses_(std::move(responses)), outputFiles_(std::move(outputFiles)), cells_(cells) {}

const RowFormatter::Column& RowFormatter::column(uint32_t index) const {
    return index < responses_.size() ? responses_[index] : outputFiles_[index - responses_.size()];
}

std::optional<RowFormatter::Unwritable> RowFormatter::cellParts(std::vector<QByteArray>& parts,
                                                                const RunState& state) const {
    parts.resize(columnCount());
    for (uint32_t j = 0; j < columnCount(); ++j) {
        const uint32_t slot = column(j).slot;
        const char* separator = j < responses_.size() ? ", " : "\t";
        QByteArray& part = parts[j];
        part.clear();
        for (uint32_t c = 0; c < state.cells; ++c) {
            const double exact = state.value(c, slot);
            const float value = static_cast<float>(exact);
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
    const bool grouped = cells_ > 1;
    for (uint32_t j = 0; j < columnCount(); ++j) {
        const bool response = j < responses_.size();
        QByteArray& line = response ? text.results : text.outputs[j - responses_.size()];
        if (response)
            line += grouped ? "\t{" : "\t";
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

void RowFormatter::appendRow(RunText& text, uint32_t row, std::span<const float> independentValues,
                             const RunState& state) const {
    std::vector<std::vector<QByteArray>> parts(1);
    if (const auto bad = cellParts(parts[0], state))
        throw unwritableError(*bad, row);
    joinParts(text, row, independentValues, parts);
}

EngineError RowFormatter::unwritableError(const Unwritable& where, uint32_t row) const {
    return EngineError(QStringLiteral("the value of %1 in row %2 is too large to write (%3)")
                           .arg(column(where.column).label)
                           .arg(row)
                           .arg(where.value));
}

} // namespace sorvane
