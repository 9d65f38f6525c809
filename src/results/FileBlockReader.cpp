/*
 * Slides a buffer forward over a file: each call moves the unconsumed tail to the front and reads
 * on behind it, until the file's end or a failed read stops it for good.
 */
#include "results/FileBlockReader.h"

#include <cstring>

namespace sorvane {

FileBlockReader::FileBlockReader(const ReadOnlyFile& file, uint64_t offset, std::size_t blockSize)
    : file_(file), buffer_(blockSize), windowOffset_(offset) {
    atFileEnd_ = offset >= file.size();
}

bool FileBlockReader::readMore(const char* keep) {
    if (atFileEnd_ || failed_)
        return false;
    const std::size_t kept = static_cast<std::size_t>(end() - keep);
    const std::size_t dropped = filled_ - kept;
    if (dropped > 0 && kept > 0)
        std::memmove(buffer_.data(), keep, kept);
    // Advancing by exactly what was dropped keeps windowOffset_ + filled_ at the next unread byte
    // of the file.
    windowOffset_ += dropped;
    filled_ = kept;
    // Nothing was freed, so without growing the read would have no room.
    if (filled_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const uint64_t readOffset = windowOffset_ + filled_;
    const long long n =
        file_.readAt(readOffset, buffer_.data() + filled_, buffer_.size() - filled_);
    if (n < 0) {
        failed_ = true;
        atFileEnd_ = true;
        return false;
    }
    const std::size_t requested = buffer_.size() - filled_;
    filled_ += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < requested ||
        readOffset + static_cast<uint64_t>(n) >= file_.size())
        atFileEnd_ = true;
    return n > 0;
}

} // namespace sorvane
