/*
 * Registers a QSettings format that leaves the INI text to Qt but writes the resulting bytes with
 * its own checked calls. QSettings learns only true or false from the writer, so the reason
 * travels through a shared string: sync() clears it, the writer fills it and sync() reads it back.
 */
#include "common/SafeSettingsFormat.h"

#include "common/Log.h"
#include "common/SafeFile.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorvane::SafeSettingsFormat {
namespace {

// The reason the last write failed; settings are written on the main thread.
QString lastFailure;

bool fail(const QString& reason) {
    lastFailure = reason;
    return false;
}

// Qt's own INI reading and writing, through a scratch file of their own.
bool readIni(QIODevice& device, QSettings::SettingsMap& map) {
    QTemporaryFile copy;
    // QSettings opens files by name, so the device's bytes are copied into a named file and
    // flushed before it reads them.
    const QByteArray bytes = device.readAll();
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    return ini.status() == QSettings::NoError;
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map) {
    QTemporaryFile scratch;
    if (!scratch.open())
        return fail(scratch.errorString());
    // Closing keeps the file and its name; it is removed when the object is destroyed.
    scratch.close();
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            ini.setValue(it.key(), it.value());
        // The status shows a failed write only after the sync, and the text must be on file before
        // it is read back below.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return fail(QStringLiteral("the settings could not be formatted"));
    }
    QFile formatted(scratch.fileName());
    if (!formatted.open(QIODevice::ReadOnly))
        return fail(formatted.errorString());
    const QByteArray bytes = formatted.readAll();

    // Returning false keeps Qt from putting the new file in place, so the old one stays whole.
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file)
        return fail(QStringLiteral("the settings file is not a file"));
    QString reason;
    // The bytes below go past Qt's buffer to the descriptor, so anything Qt still holds must go
    // first.
    if (!file->flush())
        return fail(file->errorString());
    if (!writeAll(file->handle(), bytes, &reason))
        return fail(reason);
    if (::fdatasync(file->handle()) != 0 && errno != EINVAL)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace

void install() {
    // The static registers the format once; a repeated call only sets the default again.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readIni, writeIni);
    QSettings::setDefaultFormat(format);
}

QString sync(QSettings& settings) {
    lastFailure.clear();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return {};
    // An empty return means success, so a failure with no recorded reason still needs a text.
    const QString reason = lastFailure.isEmpty()
                               ? QStringLiteral("the settings file could not be written")
                               : lastFailure;
    logLine(QStringLiteral("Could not write the settings file %1: %2.")
                .arg(settings.fileName(), reason));
    return reason;
}

} // namespace sorvane::SafeSettingsFormat
