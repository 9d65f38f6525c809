#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace sorvane::test {

// A results file with the given bytes in a fresh temporary folder.
class ResultsFixture {
public:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("Tarnel.txt")) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    QString missing() const { return dir_.filePath(QStringLiteral("absent/Tarnel.txt")); }

private:
    QTemporaryDir dir_;
};

} // namespace sorvane::test
