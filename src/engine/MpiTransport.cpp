#include "engine/MpiTransport.h"

namespace sorvane::MpiTransport {

std::optional<std::pair<QByteArray, QByteArray>>
sharedMemorySetting(const QProcessEnvironment& environment) {
    const QString pml = QStringLiteral("OMPI_MCA_pml");
    if (environment.contains(pml))
        return std::nullopt; // the user's choice stands, even an empty one
    bool sized = false;
    bool localSized = false;
    const int size = environment.value(QStringLiteral("OMPI_COMM_WORLD_SIZE")).toInt(&sized);
    const int local =
        environment.value(QStringLiteral("OMPI_COMM_WORLD_LOCAL_SIZE")).toInt(&localSized);
    if (!sized || !localSized || size < 1 || local != size)
        return std::nullopt; // not Open MPI's launcher, or processes on other machines too
    return std::pair{pml.toLatin1(), QByteArrayLiteral("ob1")};
}

void chooseBeforeStart() {
    if (const auto setting = sharedMemorySetting(QProcessEnvironment::systemEnvironment()))
        qputenv(setting->first.constData(), setting->second);
}

} // namespace sorvane::MpiTransport
