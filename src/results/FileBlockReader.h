#pragma once

#include "results/ReadOnlyFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

// A moving window over a file, read in large blocks. The caller consumes bytes from the front
// and asks for more when a piece it needs (a row) runs past the window's end; the window grows
// only when one piece is longer than the whole window.
class FileBlockReader {
public:
    FileBlockReader(const ReadOnlyFile& file, uint64_t offset, std::size_t blockSize);

    const char* begin() const { return buffer_.data(); }
    const char* end() const { return buffer_.data() + filled_; }
    uint64_t offsetOf(const char* p) const {
        return windowOffset_ + static_cast<uint64_t>(p - buffer_.data());
    }
    // The window reaches the end of the file: nothing more will come.
    bool atFileEnd() const { return atFileEnd_; }
    bool failed() const { return failed_; }

    // Drops the bytes before `keep` (which lies in the window) and reads more after them.
    // False when nothing more could be read (end of file or read error). Pointers into the
    // window are invalid afterwards; `keep` is then at begin().
    bool readMore(const char* keep);

private:
    const ReadOnlyFile& file_;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    uint64_t windowOffset_ = 0;
    bool atFileEnd_ = false;
    bool failed_ = false;
};

} // namespace sorvane
