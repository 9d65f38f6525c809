#include "engine/JobLink.h"

#include "engine/EngineError.h"

#include <QDataStream>
#include <QIODevice>

#include <chrono>
#include <climits>
#include <thread>

namespace sorvane {

JobLink::~JobLink() {
    for (Send& send : sends_) {
        if (send.request != MPI_REQUEST_NULL)
            MPI_Request_free(&send.request);
    }
}

// The analyzer's MPI check follows a request only within one function: these are kept in
// `sends_` and finished by `progress` or `finishSends`, which it takes for waits without sends.
// NOLINTBEGIN(clang-analyzer-optin.mpi.MPI-Checker)
void JobLink::send(uint32_t destination, JobTag tag, QByteArray bytes) {
    if (bytes.size() > INT_MAX)
        throw EngineError(
            QStringLiteral("%1 bytes of lines are too many to send at once").arg(bytes.size()));
    sends_.push_back({MPI_REQUEST_NULL, std::move(bytes)});
    Send& send = sends_.back();
    MPI_Isend(send.bytes.constData(), int(send.bytes.size()), MPI_BYTE, int(destination), int(tag),
              MPI_COMM_WORLD, &send.request);
}

std::optional<JobLink::Message> JobLink::poll() {
    int arrived = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived)
        return std::nullopt;
    int count = 0;
    MPI_Get_count(&status, MPI_BYTE, &count);
    Message message;
    message.source = uint32_t(status.MPI_SOURCE);
    message.tag = JobTag(status.MPI_TAG);
    message.bytes.resize(count);
    MPI_Recv(message.bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG,
             MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    bytesReceived_ += uint64_t(count);
    ++messagesReceived_;
    return message;
}

bool JobLink::progress() {
    for (auto it = sends_.begin(); it != sends_.end();) {
        int done = 0;
        MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
        it = done ? sends_.erase(it) : std::next(it);
    }
    return sends_.empty();
}

void JobLink::finishSends() {
    for (Send& send : sends_)
        MPI_Wait(&send.request, MPI_STATUS_IGNORE);
    sends_.clear();
}
// NOLINTEND(clang-analyzer-optin.mpi.MPI-Checker)

QByteArray JobLink::number(uint32_t value) {
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << quint32(value);
    return bytes;
}

uint32_t JobLink::number(const QByteArray& bytes) {
    quint32 value = 0;
    QDataStream(bytes) >> value;
    return value;
}

QByteArray JobLink::chunk(uint32_t run, bool last, const RunText& text) {
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size()) + 16 + 4 * qsizetype(text.outputs.size()));
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(run) << quint8(last) << quint32(text.outputs.size()) << text.results;
    for (const QByteArray& output : text.outputs)
        stream << output;
    return bytes;
}

void JobLink::readChunk(const QByteArray& bytes, uint32_t& run, bool& last, RunText& text) {
    QDataStream stream(bytes);
    quint32 number = 0;
    quint8 isLast = 0;
    quint32 outputs = 0;
    stream >> number >> isLast >> outputs >> text.results;
    // No more output texts than the message could hold, whatever its count says.
    text.outputs.resize(std::min<std::size_t>(outputs, std::size_t(bytes.size()) / 4));
    for (QByteArray& output : text.outputs)
        stream >> output;
    if (stream.status() != QDataStream::Ok)
        throw EngineError(QStringLiteral("a message of lines from another process is damaged"));
    run = number;
    last = isLast != 0;
}

QByteArray JobLink::failure(uint32_t run, const QString& message) {
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << quint32(run) << message;
    return bytes;
}

void JobLink::readFailure(const QByteArray& bytes, uint32_t& run, QString& message) {
    quint32 number = 0;
    QDataStream(bytes) >> number >> message;
    run = number;
}

void IdleWait::idle() {
    // Sleeps from the first look on, and longer while nothing comes: every wake-up is a
    // switch of threads that the workers pay for, and nothing a process waits for needs an
    // answer within a millisecond (those who wait for a grant still hold runs to step).
    const uint32_t micros = std::min<uint32_t>(50u << std::min<uint32_t>(idle_, 5), 1000);
    ++idle_;
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

} // namespace sorvane
