#include "common/SafeSettingsFormat.h"
#include "render/BasicOpenGLView.h"

#include <QApplication>
#include <QSurfaceFormat>

#include "support/TestRuntimeDirectory.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // GL views need the compatibility profile before the application object exists.
    QSurfaceFormat::setDefaultFormat(sorvane::BasicOpenGLView::basicPixelFormat());
    const sorvane::test::TestRuntimeDirectory runtime;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("SorvaneTests"));
    QApplication::setApplicationName(QStringLiteral("SorvaneTests"));
    // Settings are written as the application writes them.
    sorvane::SafeSettingsFormat::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
