/*
 * Carries unfinished bytes in decoder_ from one decode to the next, until finish.
 */
#include "run/OutputDecoder.h"

namespace sorvane {

OutputDecoder::OutputDecoder() : decoder_(QStringDecoder::Utf8) {}

QString OutputDecoder::decode(QByteArrayView bytes) {
    return decoder_.decode(bytes);
}

QString OutputDecoder::finish() {
    if (!decoder_.hasPendingBytes())
        return {};
    // Otherwise a second finish would return another U+FFFD.
    decoder_.resetState();
    return QString(QChar::ReplacementCharacter);
}

} // namespace sorvane
