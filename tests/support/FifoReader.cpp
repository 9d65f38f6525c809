#include "support/FifoReader.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace sorvane::test {

FifoReader::FifoReader(QString path) : path_(std::move(path)) {
    // Opening to read without waiting holds on to the FIFO; it never counts as a writer.
    fifo_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        opened_ = true;
        if (fd < 0)
            return;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes_.append(buffer, n);
        ::close(fd);
    });
}

QByteArray FifoReader::finish() {
    // The stand-in stays open until the thread's open has returned, however late the thread
    // comes to it.
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(fifo_);
    const int fd = ::open(fifo_ >= 0 ? held.constData() : QFile::encodeName(path_).constData(),
                          O_WRONLY | O_NONBLOCK);
    while (fd >= 0 && !opened_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd >= 0)
        ::close(fd);
    thread_.join();
    if (fifo_ >= 0)
        ::close(fifo_);
    fifo_ = -1;
    return bytes_;
}

FifoReader::~FifoReader() {
    if (thread_.joinable())
        finish();
}

} // namespace sorvane::test
