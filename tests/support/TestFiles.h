#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::test {

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
bool writeTestFile(const QString& path, const QByteArray& bytes);

} // namespace sorvane::test
