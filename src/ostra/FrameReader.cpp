/*
 * Gathers one frame over repeated `readFrom` calls: `header_` fills first, then `body_`, which is
 * parsed once whole. Complete and Refused are final, so each further frame needs a new reader.
 */
#include "ostra/FrameReader.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QtEndian>

namespace sorvane::ostra {

FrameReader::State FrameReader::readFrom(QIODevice& device) {
    if (state_ != State::Waiting)
        return state_;
    if (!length_) {
        // Asks only for what the header lacks: after 3 bytes, 1 more. Body bytes stay in the
        // device until the length has been checked.
        header_ += device.read(4 - header_.size());
        if (header_.size() < 4)
            return state_;
        const quint32 length = qFromBigEndian<quint32>(header_.constData());
        if (length > maximumBodyBytes)
            return state_ = State::Refused;
        length_ = length;
    }
    // Bounded by the bytes the device holds, so a claimed length costs nothing by itself.
    while (body_.size() < qsizetype(*length_) && device.bytesAvailable() > 0)
        body_ += device.read(std::min<qint64>(qsizetype(*length_) - body_.size(), 64 * 1024));
    // A length of 0 passes at once, and the parse then refuses the empty body.
    if (body_.size() < qsizetype(*length_))
        return state_;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body_, &error);
    body_.clear();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return state_ = State::Refused;
    message_ = document.object();
    return state_ = State::Complete;
}

QByteArray FrameReader::frame(const QJsonObject& body) {
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    return frame + bytes;
}

} // namespace sorvane::ostra
