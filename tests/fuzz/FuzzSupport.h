#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace sorvane::fuzz {

// One Qt application object for the whole run, as the readers expect.
inline void startQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Nothing a reader logs is a finding; keep the output to the fuzzer's own.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// A folder of this process's own under the temporary folder, for the files an input becomes.
inline QString workFolder() {
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

inline QString writeInput(const QString& name, const QByteArray& bytes) {
    const QString path = workFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the fuzzer's own scratch space failed: not a finding to keep
    return path;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Stops the run on a broken promise, so that libFuzzer saves the input.
inline void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace sorvane::fuzz
