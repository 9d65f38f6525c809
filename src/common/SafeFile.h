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
//
// Only a regular file (or a name not yet taken) is replaced. A FIFO or a character device at the
// path (a pipe, /dev/stdout, /dev/null) is written into directly, with no temporary file and no
// rename, and "-" means standard output; anything else there (a directory, a socket, a block
// device) is refused by open(), naming what it is.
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
    // True when the bytes go straight into a FIFO, a device or standard output.
    bool isStream() const { return streamFd_ >= 0; }
    bool isOpen() const { return isStream() || file_.isOpen(); }
    // The first error, with the file's name: "Could not write PATH: REASON".
    QString errorString() const;
    // The first error's reason alone.
    const QString& reason() const { return reason_; }

private:
    bool writeOut();
    void fail(const QString& reason);
    int handle() const;
    bool openStream(const QByteArray& name);

    QString path_;
    QSaveFile file_;
    QByteArray pending_;
    QString reason_;
    bool synced_ = false;
    // A FIFO, a device or standard output, written into directly; closed by the destructor.
    int streamFd_ = -1;
};

// Writes all of `bytes` to an open file descriptor with the system's own calls, so a failure
// keeps its reason (set in `reason`).
bool writeAll(int fd, QByteArrayView bytes, QString* reason);

// True when writing to `path` writes to this process's standard output ("-", /dev/stdout, the
// pipe standard output is): the caller's own messages then go elsewhere.
bool isStandardOutputTarget(const QString& path);

// Writes `bytes` to `path` through a SafeFile; on failure `error` gets its errorString().
bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr);

} // namespace sorvane
