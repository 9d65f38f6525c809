#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace sorvane {

// UTF-8 decoding of a byte stream that arrives in pieces: a character split between two pieces
// comes out whole with the second, and invalid bytes come out as U+FFFD without stopping.
class OutputDecoder {
public:
    OutputDecoder();

    QString decode(QByteArrayView bytes);
    // The end of the stream: an unfinished character left over becomes U+FFFD.
    QString finish();

private:
    // QStringDecoder keeps the unfinished bytes in its protected state; this exposes the count.
    class Decoder : public QStringDecoder {
    public:
        using QStringDecoder::QStringDecoder;
        bool hasPendingBytes() const { return state.remainingChars > 0; }
    };
    Decoder decoder_;
};

} // namespace sorvane
