#include "common/SafeSettingsFormat.h"

#include <QCoreApplication>

#include "support/TestRuntimeDirectory.h"

#include <gtest/gtest.h>

// One application object for the whole binary: Qt's event loop, timers and processes need it.
int main(int argc, char** argv) {
    const sorvane::test::TestRuntimeDirectory runtime;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("SorvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("SorvaneTests"));
    // Settings are written as the application writes them.
    sorvane::SafeSettingsFormat::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
