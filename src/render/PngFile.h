#pragma once

#include <QImage>
#include <QString>

namespace sorvane {

// Writes `image` as a PNG file that is complete on disk or not written at all (the old file left
// as it was). False with the reason ("No space left on device") otherwise.
bool writePngFile(const QImage& image, const QString& path, QString* reason = nullptr);

} // namespace sorvane
