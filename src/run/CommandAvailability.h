#pragma once

#include "document/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace sorvane {

// The tags shared by the toolbar items and the menu items of the two commands.
enum CommandTag : int32_t {
    RunSimulationTag = 1,
    ToOstraTag = 2,
};

// Whether a command can be used now, computed afresh from what it reads at every call.
class CommandAvailability {
public:
    using FileExists = std::function<bool(const QString& path)>;

    // Reads the record and the file system (through fileExists, so tests can stand in for it).
    // resultsPath is the engine's results file; an empty one counts as missing.
    CommandAvailability(const SettingsRecord& record, QString resultsPath,
                        FileExists fileExists = existsOnDisk);

    // Tag 1: the record has a "modelPath" value at all. Tag 2: the results file exists when
    // "dimensions" is exactly { 1, 1 }; otherwise "outputs" is not empty and every row's
    // "outputPath" names an existing file. Any other tag: not available.
    bool validateTag(int32_t tag) const;
    // The document whose folder relative "outputPath" rows are taken against.
    void setDocumentPath(const QString& path) { documentPath_ = path; }
    // Menu items with another tag than the two commands' are always enabled.
    bool validateMenuItem(int32_t tag) const;

    static bool existsOnDisk(const QString& path);

private:
    bool runAvailable() const;
    bool sendToOstraAvailable() const;

    const SettingsRecord& record_;
    QString resultsPath_;
    QString documentPath_;
    FileExists fileExists_;
};

} // namespace sorvane
