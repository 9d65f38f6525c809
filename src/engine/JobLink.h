#pragma once

#include "engine/RunText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>

#include <mpi.h>

namespace sorvane {

// What the processes of a job say to each other about a sweep. Every process but the writer
// says Hello (or SetupFailed) once, then the writer grants it runs one at a time; it sends each
// run's lines back in chunks (or RunFailed) until the writer says End, and answers with Bye.
enum class JobTag : int { Hello = 1, SetupFailed, Grant, Chunk, RunFailed, End, Bye };

// One process's MPI traffic: sends finish in the background (their bytes are kept until then),
// receives are looked for without waiting. Only one thread of a process uses it.
class JobLink {
public:
    struct Message {
        uint32_t source = 0;
        JobTag tag = JobTag::Hello;
        QByteArray bytes;
    };

    JobLink() = default;
    ~JobLink(); // forgets sends that have not finished; only after an abrupt end
    JobLink(const JobLink&) = delete;
    JobLink& operator=(const JobLink&) = delete;

    void send(uint32_t destination, JobTag tag, QByteArray bytes);
    // A message that has arrived, if any.
    std::optional<Message> poll();
    // Lets finished sends go; true when none is left.
    bool progress();
    std::size_t sendsInFlight() const { return sends_.size(); }
    // Waits for every send to finish. Only when the receivers are known to take them.
    void finishSends();

    uint64_t bytesReceived() const { return bytesReceived_; }
    uint64_t messagesReceived() const { return messagesReceived_; }

    // The bytes of messages.
    static QByteArray number(uint32_t value);
    static uint32_t number(const QByteArray& bytes);
    static QByteArray chunk(uint32_t run, bool last, const RunText& text);
    static void readChunk(const QByteArray& bytes, uint32_t& run, bool& last, RunText& text);
    static QByteArray failure(uint32_t run, const QString& message);
    static void readFailure(const QByteArray& bytes, uint32_t& run, QString& message);

private:
    struct Send {
        MPI_Request request = MPI_REQUEST_NULL;
        QByteArray bytes;
    };
    std::list<Send> sends_; // a list, so a send's bytes never move while MPI holds them
    uint64_t bytesReceived_ = 0;
    uint64_t messagesReceived_ = 0;
};

// Waits a little longer each time nothing happened, up to a bound, so a process that waits for
// messages leaves the processor to the workers without answering late.
class IdleWait {
public:
    void busy() { idle_ = 0; }
    void idle();

private:
    uint32_t idle_ = 0;
};

} // namespace sorvane
