#pragma once

#include <QString>

#include <optional>

namespace sorvane {

class SettingsRecord;

// Whether a kept run still belongs to its document as it is today: the run's record
// (RunProvenance) holds the digests of the document, the model and the data files it was made
// from, and the document's bytes as run, so a change that moves rows under other days or
// stepper values is named rather than exported.
namespace StaleRunCheck {

// What makes the run in `runFolder` another than the document at `documentPath` (whose settings
// are `current`) would make now, in the user's words: "the report step is 4 now, the last run
// used 2". Nothing when the run was made from what the document names today. A change that
// leaves the results as they are (an output file's name, say) is no reason.
std::optional<QString> reason(const QString& runFolder, const QString& documentPath,
                              const SettingsRecord& current);

// The first setting of `current` that differs from `earlier` where the results would differ.
std::optional<QString> settingsChange(const SettingsRecord& earlier, const SettingsRecord& current);

} // namespace StaleRunCheck
} // namespace sorvane
