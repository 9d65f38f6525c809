/*
 * Answers whether the run command and the send-to-Ostra command can be used at this moment. The
 * run command needs only an entry in the settings record, while sending needs the files it would
 * hand over. An unknown tag is refused by validateTag but allowed by validateMenuItem. The record
 * is held by reference, so it must outlive this object.
 */
#include "run/CommandAvailability.h"

#include "document/SettingKeys.h"
#include "run/OstraClient.h"

#include <QFileInfo>

#include <algorithm>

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
    return record_.contains(SettingKeys::modelPath);
}

bool CommandAvailability::sendToOstraAvailable() const {
    // Available exactly when every file the command would hand over is there.
    const QStringList paths = OstraClient::importWavesPaths(record_, resultsPath_, documentPath_);
    // std::all_of is true for an empty list, so a list without paths has to be refused separately.
    // An empty path counts as missing without asking fileExists_.
    return !paths.isEmpty() && std::all_of(paths.begin(), paths.end(), [this](const QString& path) {
        return !path.isEmpty() && fileExists_(path);
    });
}

} // namespace sorvane
