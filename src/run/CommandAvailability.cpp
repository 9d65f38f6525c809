#include "run/CommandAvailability.h"

#include <QFileInfo>

namespace sorvane {

CommandAvailability::CommandAvailability(const SettingsRecord& record, QString resultsPath,
                                         FileExists fileExists)
    : record_(record), resultsPath_(std::move(resultsPath)), fileExists_(std::move(fileExists)) {}

bool CommandAvailability::existsOnDisk(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool CommandAvailability::validateTag(int32_t tag) const {
    switch (tag) {
    case RunSimulationTag:
        return runAvailable();
    case ToOstraTag:
        return sendToOstraAvailable();
    default:
        return false;
    }
}

bool CommandAvailability::validateMenuItem(int32_t tag) const {
    if (tag == RunSimulationTag || tag == ToOstraTag)
        return validateTag(tag);
    return true;
}

bool CommandAvailability::runAvailable() const {
    // Any value counts, an empty text included.
    return record_.contains(QStringLiteral("modelPath"));
}

bool CommandAvailability::sendToOstraAvailable() const {
    const auto dimensions = pairFromText(record_.text(QStringLiteral("dimensions")));
    if (dimensions.first == 1.0f && dimensions.second == 1.0f)
        return !resultsPath_.isEmpty() && fileExists_(resultsPath_);

    const RowList outputs = record_.rows(QStringLiteral("outputs"));
    if (outputs.isEmpty())
        return false;
    for (const QVariant& output : outputs) {
        const Row row = output.toMap();
        const auto path = row.constFind(QStringLiteral("outputPath"));
        if (path == row.constEnd() || !fileExists_(path->toString()))
            return false;
    }
    return true;
}

} // namespace sorvane
