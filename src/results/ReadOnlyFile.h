#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace sorvane {

// A regular file opened for reading by position, so several threads can read it at once. Opening
// never blocks: a FIFO or a device is refused, never read.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False when the path cannot be opened or is not a regular file; `error` says why.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }

    // Reads up to `length` bytes at `offset`, retrying interrupted and short reads. The number of
    // bytes read (fewer only at the end of the file), or -1 on a read error.
    long long readAt(uint64_t offset, char* buffer, std::size_t length) const;
    // The byte after the first line feed at or after `from`; the file's size when there is none.
    uint64_t nextLineStart(uint64_t from) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace sorvane
