#include "results/ResultsCellReader.h"

#include "results/ReadOnlyFile.h"
#include "results/ResultsRowScanner.h"

#include <fast_float/fast_float.h>

namespace sorvane {

namespace {

constexpr std::size_t blockSize = std::size_t(4) << 20;

void skip(const char*& p, const char* end, bool comma) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || (comma && *p == ',')))
        ++p;
}

bool number(const char*& p, const char* end, float& value) {
    const auto result = fast_float::from_chars(p, end, value);
    if (result.ec != std::errc() || result.ptr == p)
        return false;
    p = result.ptr;
    return true;
}

} // namespace

ResultsCellReader::ResultsCellReader(const ReadOnlyFile& file, uint32_t leadingFields,
                                     uint32_t columns, uint32_t cells)
    : leadingFields_(leadingFields), columns_(columns), cells_(cells) {
    reader_.emplace(file, file.nextLineStart(0), blockSize);
    position_ = reader_->begin();
}

bool ResultsCellReader::parseRest(const char* p, const char* end, uint32_t rowInCall,
                                  const std::vector<float*>& out) {
    const std::size_t base = static_cast<std::size_t>(rowInCall) * cells_;
    for (uint32_t column = 0; column < columns_; ++column) {
        float* cell = out[column] + base;
        skip(p, end, false);
        if (p < end && *p == '{') {
            ++p;
            for (uint32_t c = 0; c < cells_; ++c) {
                skip(p, end, c > 0);
                if (!number(p, end, cell[c]))
                    return false;
            }
            skip(p, end, false);
            if (p == end || *p != '}')
                return false;
            ++p;
        } else if (cells_ != 1 || !number(p, end, cell[0])) {
            return false;
        }
    }
    skip(p, end, false);
    return p == end;
}

bool ResultsCellReader::readRows(uint32_t rows, const std::vector<float*>& out, QString* error) {
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("The results file %1 at row %2.").arg(what).arg(rowsDone_);
        return false;
    };
    for (uint32_t row = 0; row < rows;) {
        const RowSpan span =
            scanRowSpan(position_, reader_->end(), reader_->atFileEnd(), leadingFields_);
        if (span.status == RowSpan::Status::NeedMore) {
            if (!reader_->readMore(position_) && reader_->failed())
                return fail(QStringLiteral("could not be read"));
            position_ = reader_->begin();
            continue;
        }
        if (span.status == RowSpan::Status::End)
            return fail(QStringLiteral("ends early"));
        if (!parseRest(span.restBegin, span.restEnd, row, out))
            return fail(QStringLiteral("does not hold a value for each of the %1 cells of every "
                                       "output")
                            .arg(cells_));
        position_ = span.next;
        ++row;
        ++rowsDone_;
    }
    return true;
}

} // namespace sorvane
