/*
 * Stores an engine launch in QSettings and reads it back, one key per field, with both directions
 * sharing the key constants below. Reading starts from a default EngineLaunch and replaces what
 * the settings hold, so a first start gets usable values. The resume flag is not written, and a
 * loaded launch has it false.
 */
#include "run/EngineLaunchSettings.h"

#include "common/SafeSettingsFormat.h"

#include <QSettings>

namespace sorvane::EngineLaunchSettings {
namespace {

const QString whereKey = QStringLiteral("EngineLaunch/Where");
const QString commandKey = QStringLiteral("EngineLaunch/LaunchCommand");
const QString processesKey = QStringLiteral("EngineLaunch/Processes");
const QString hostFileKey = QStringLiteral("EngineLaunch/HostFile");
const QString launchCommandValue = QStringLiteral("LaunchCommand");

} // namespace

EngineLaunch load() {
    const QSettings settings;
    EngineLaunch launch;
    if (settings.value(whereKey).toString() == launchCommandValue)
        launch.where = EngineLaunch::Where::LaunchCommand;
    launch.launchCommand = settings.value(commandKey, launch.launchCommand).toString();
    bool ok = false;
    const uint processes = settings.value(processesKey).toUInt(&ok);
    // An absent or non-numeric value makes toUInt clear ok, so the default of 4 stays; so does a
    // number out of range, such as 0 or 5000.
    if (ok && processes >= 1 && processes <= EngineLaunch::maximumProcesses)
        launch.processes = processes;
    launch.hostFile = settings.value(hostFileKey).toString();
    return launch;
}

void save(const EngineLaunch& launch) {
    QSettings settings;
    settings.setValue(whereKey, launch.where == EngineLaunch::Where::LaunchCommand
                                    ? launchCommandValue
                                    : QStringLiteral("ThisMachine"));
    settings.setValue(commandKey, launch.launchCommand);
    settings.setValue(processesKey, launch.processes);
    settings.setValue(hostFileKey, launch.hostFile);
    // A write that fails (a full disk) keeps the old preference and is logged with its reason.
    SafeSettingsFormat::sync(settings);
}

} // namespace sorvane::EngineLaunchSettings
