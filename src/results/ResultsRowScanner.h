#pragma once

#include <cstdint>

namespace sorvane {

// The pieces of one data row of the results file, found in a byte range. A row is `leading`
// white-space separated fields (which may run over line ends, as scanf's "%*s" reads them),
// then the rest of the line where the last of them ends.
struct RowSpan {
    enum class Status {
        Complete, // the row lies whole in the range
        NeedMore, // the range ends inside the row and more of the file follows
        End       // the file ends before the row has a rest of line
    };
    Status status = Status::End;
    const char* firstField = nullptr; // first byte that is not white space
    const char* restBegin = nullptr;  // the response fields
    const char* restEnd = nullptr;    // before the line feed
    const char* next = nullptr;       // where the next row starts
};

RowSpan scanRowSpan(const char* begin, const char* end, bool atFileEnd, uint32_t leading);

// Reads `columns` response values from [begin, end) into `out`: fields separated by tab, comma,
// blank or carriage return; a field is a number or a "{...}" group whose numbers are summed; a
// field that cannot be read repeats the value before it (`previous`, carried from row to row).
// Returns how many values at the front of the row are such repeats of the value the row began
// with (all of them when none was read). With `groupIndex` 0 or more, a group gives its number at
// that place instead of the sum (0 when it has fewer).
uint32_t parseResponseFields(const char* begin, const char* end, uint32_t columns, float* out,
                             float& previous, int32_t groupIndex = -1);

// The value of a "{...}" group: numbers scanned one after another from `p` (each after any
// separators) for as long as scanning succeeds, summed; 0 when none. `p` ends after the last.
float sumNumbers(const char*& p, const char* end);

// The number at place `index` of a "{...}" group read as sumNumbers reads it (0 when the group has
// fewer); `p` ends after the group's last number.
float pickNumber(const char*& p, const char* end, uint32_t index);

} // namespace sorvane
