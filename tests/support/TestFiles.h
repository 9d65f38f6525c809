#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::test {

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
bool writeTestFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readTestFile(const QString& path);

// A null character device to write into: a node of its own made in `folder` where the process
// may make one (as root), so that a writer that wrongly replaces devices harms no one, and
// /dev/null otherwise, which such a process cannot replace.
QString nullDeviceIn(const QString& folder);

// A Unix socket bound at a path for as long as it lives, to stand where a file is expected.
class BoundSocket {
public:
    explicit BoundSocket(const QString& path);
    ~BoundSocket();
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    // The path is longer than a socket's address holds (a temporary folder too deep).
    bool tooLong() const { return tooLong_; }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool tooLong_ = false;
    bool bound_ = false;
};

} // namespace sorvane::test
