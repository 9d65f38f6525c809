#include "render/PngFile.h"

#include "common/SafeFile.h"

#include <QBuffer>

namespace sorvane {

bool writePngFile(const QImage& image, const QString& path, QString* reason) {
    // Encoded in memory first, so that every byte reaches the file through the checked writes.
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        if (reason)
            *reason = QStringLiteral("the image could not be encoded");
        return false;
    }
    SafeFile file(path);
    if (file.open() && file.write(png) && file.commit())
        return true;
    if (reason)
        *reason = file.reason();
    return false;
}

} // namespace sorvane
