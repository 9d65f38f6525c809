#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>

class QIODevice;

namespace sorvane::ostra {

// Reads one frame (a 4-byte big-endian length, then that many bytes of JSON) from a device as
// its bytes arrive. Memory grows only with bytes that have actually arrived, never with what a
// length prefix claims, so a peer cannot make Ostra allocate by lying about a length.
class FrameReader {
public:
    static constexpr uint32_t maximumBodyBytes = 16u * 1024u * 1024u;

    enum class State { Waiting, Complete, Refused };

    // Takes what the device has, up to the end of the frame. Once Complete, message() holds the
    // body's JSON object; Refused is a length over the limit or a body that is not one.
    State readFrom(QIODevice& device);
    State state() const { return state_; }
    const QJsonObject& message() const { return message_; }

    static QByteArray frame(const QJsonObject& body);

private:
    State state_ = State::Waiting;
    QByteArray header_;
    std::optional<uint32_t> length_;
    QByteArray body_;
    QJsonObject message_;
};

} // namespace sorvane::ostra
