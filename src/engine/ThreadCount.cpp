#include "engine/ThreadCount.h"

#include "engine/EngineError.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <thread>

namespace sorvane::ThreadCount {

uint32_t fromEnvironment() {
    const QByteArray text = qgetenv("TARNEL_THREADS").trimmed();
    if (text.isEmpty())
        return std::clamp(std::thread::hardware_concurrency(), 1u, maximum);
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value < 1 || value > maximum)
        throw EngineError(QStringLiteral("TARNEL_THREADS must be a whole number from 1 to %1, "
                                         "not \"%2\"")
                              .arg(maximum)
                              .arg(QString::fromLocal8Bit(text)));
    return value;
}

} // namespace sorvane::ThreadCount
