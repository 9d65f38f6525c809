#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace sorvane::test {

// Reads a FIFO to its end on a thread of its own, as the other end of a pipe would.
class FifoReader {
public:
    explicit FifoReader(QString path);
    // A writer that never came is stood in for, so that the thread's open returns, even when
    // the FIFO has been replaced at its path meanwhile (as a faulty writer would).
    QByteArray finish();
    ~FifoReader();

    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

private:
    QString path_;
    int fifo_ = -1;                   // the FIFO itself, whatever comes to its path
    std::atomic<bool> opened_{false}; // the thread's open has returned
    QByteArray bytes_;
    std::thread thread_;
};

} // namespace sorvane::test
