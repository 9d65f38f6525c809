#include "app/Resources.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The windows' icon is the picture the desktop menus show, drawn at the sizes a window manager
// and the About box ask for.
TEST(ApplicationIconTest, IsTheMenusPictureAtEverySize) {
    const QByteArray menus =
        fileBytes(QStringLiteral(SORVANE_SOURCE_DIR "/resources/icons/sorvane.svg"));
    ASSERT_FALSE(menus.isEmpty());
    initResources();
    EXPECT_EQ(fileBytes(QStringLiteral(":/icons/sorvane.svg")), menus);

    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 64, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // Drawn, not blank: the middle of the face is opaque.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}

} // namespace
} // namespace sorvane::test
