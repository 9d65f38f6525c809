#pragma once

#include <QSettings>
#include <QString>

namespace sorvane::SafeSettingsFormat {

// The settings file as Qt's INI format writes it (so files written before still read), but
// written so that a failed write (a full disk) leaves the old file whole and the QSettings
// status AccessError: Qt's own writer can lose a flush error and replace the file with an empty
// one. Makes it the default format of every QSettings made with the default constructor. Call
// once, after the application object exists.
void install();

// Syncs `settings` and, when the file could not be written, logs the reason once a failure and
// returns it; empty when all went well.
QString sync(QSettings& settings);

} // namespace sorvane::SafeSettingsFormat
