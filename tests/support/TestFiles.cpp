/*
 * Reads and writes whole files for tests, and makes the special files, a socket or a device, that
 * stand where a plain file is expected.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace sorvane::test {

bool writeTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

BoundSocket::BoundSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must leave room for its closing zero, which the zeroed address supplies.
    if (size_t(name.size()) >= sizeof address.sun_path) {
        tooLong_ = true;
        return;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Closing the socket leaves its file at the path; whoever owns the folder removes it.
BoundSocket::~BoundSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString nullDeviceIn(const QString& folder) {
    const QString node = QDir(folder).filePath(QStringLiteral("null"));
    // Also fails when the folder already holds a "null".
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return node;
    return QStringLiteral("/dev/null");
}

} // namespace sorvane::test
