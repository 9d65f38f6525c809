#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace sorvane {

// Writes a file so that it is either complete on disk or not written at all: the bytes go to a
// temporary file beside the destination, which replaces the old file only after every write, the
// flush and the sync succeeded. The errors are the system's own ("No space left on device").
// QSaveFile alone is not enough: the flush inside its commit can fail unreported for a write
// that still sat in its buffer, and a short write leaves it with "Unknown error". Used from one
// thread.
class SafeFile {
public:
    explicit SafeFile(const QString& path);
    ~SafeFile(); // an uncommitted file is discarded, the old one left as it was

    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    // Queues the bytes, writing them out whenever enough have gathered. False once any write has
    // failed; the rest is then ignored.
    bool write(QByteArrayView bytes);
    // Writes what is queued and syncs it to the disk, so that a commit after it only renames.
    bool sync();
    // Syncs, then puts the file in place.
    bool commit();

    const QString& path() const { return path_; }
    // The first error, with the file's name: "Could not write PATH: REASON".
    QString errorString() const;
    // The first error's reason alone.
    const QString& reason() const { return reason_; }

private:
    bool writeOut();
    void fail(const QString& reason);

    QString path_;
    QSaveFile file_;
    QByteArray pending_;
    QString reason_;
    bool synced_ = false;
};

// Writes all of `bytes` to an open file descriptor with the system's own calls, so a failure
// keeps its reason (set in `reason`).
bool writeAll(int fd, QByteArrayView bytes, QString* reason);

// Writes `bytes` to `path` through a SafeFile; on failure `error` gets its errorString().
bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr);

} // namespace sorvane
