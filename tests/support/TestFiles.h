#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::test {

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// A null character device to write into: a node of its own made in `folder` where the process
// may make one (as root), so that a writer that wrongly replaces devices harms no one, and
// /dev/null otherwise, which such a process cannot replace.
QString nullDeviceIn(const QString& folder);

} // namespace sorvane::test
