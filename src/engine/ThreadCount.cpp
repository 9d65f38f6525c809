#include "engine/ThreadCount.h"

#include "engine/EngineError.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <thread>

#include <sched.h>

namespace sorvane::ThreadCount {

// A launcher may bind a process to some of the processors; the machine's count ignores that.
uint32_t available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return uint32_t(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

uint32_t fromEnvironment(uint32_t processesOnThisMachine) {
    const QByteArray text = qgetenv("TARNEL_THREADS").trimmed();
    // Set but empty or blank is a value like any other outside 1 ... maximum.
    if (!qEnvironmentVariableIsSet("TARNEL_THREADS")) {
        const uint32_t machine = std::max(std::thread::hardware_concurrency(), 1u);
        const uint32_t fairShare = std::max(machine / std::max(processesOnThisMachine, 1u), 1u);
        return std::clamp(std::min(available(), fairShare), 1u, maximum);
    }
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
