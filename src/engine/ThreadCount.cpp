#include "engine/ThreadCount.h"

#include "engine/EngineError.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <thread>

#include <sched.h>

namespace sorvane::ThreadCount {

uint32_t fromEnvironment() {
    const QByteArray text = qgetenv("TARNEL_THREADS").trimmed();
    if (text.isEmpty())
        return std::min(available(), maximum);
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value < 1 || value > maximum)
        throw EngineError(QStringLiteral("TARNEL_THREADS must be a whole number from 1 to %1, "
                                         "not \"%2\"")
                              .arg(maximum)
                              .arg(QString::fromLocal8Bit(text)));
    return value;
}

uint32_t available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return uint32_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace sorvane::ThreadCount
