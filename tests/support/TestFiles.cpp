#include "support/TestFiles.h"

#include <QFile>

namespace sorvane::test {

bool writeTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace sorvane::test
