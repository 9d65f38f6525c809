#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace sorvane {

// A file of a run in progress, under a name known beforehand so that a later engine finds it
// again: appended to through a buffer, synced to the disk on request, and left in place when
// the process ends however it ends. Used from one thread.
class PartialFile {
public:
    explicit PartialFile(QString path) : path_(std::move(path)) {}
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // A new, empty file (mode 0600), replacing one of that name; never through a link.
    bool create();
    // The file there, cut back to its first `size` bytes, to be appended to. False when it is
    // missing or shorter.
    bool reopenAt(uint64_t size);

    // Queues the bytes, writing them out whenever enough have gathered. False once a write
    // failed.
    bool write(QByteArrayView bytes);
    // Writes what is queued and syncs the file's data to the disk.
    bool sync();
    void close();

    // Every byte written or queued.
    uint64_t size() const { return size_; }
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    bool writeOut();
    bool fail(const QString& reason);

    QString path_;
    int fd_ = -1;
    QByteArray pending_;
    uint64_t size_ = 0;
    QString reason_;
};

} // namespace sorvane
