// Every file the project writes, written to a full disk: the write fails with the system's
// reason, the old file stays as it was and nothing half-written is left beside it.
#include "SmallDisk.h"
#include "app/AppController.h"
#include "app/DocumentController.h"
#include "batch/BatchTestSupport.h"
#include "common/SafeSettingsFormat.h"
#include "e2e/PumpDocument.h"
#include "render/PngFile.h"
#include "support/LogCapture.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/TestFiles.h"
#include "window/AlertService.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>

#include <gtest/gtest.h>
#include <unistd.h>

namespace sorvane::test {
namespace {

// The system's text for ENOSPC. The tests look for it inside the longer message a writer gives.
const QString noSpace = QStringLiteral("No space left on device");

// One value for each way a file gets written. Document, Csv, Netcdf, Svg and SliceCsv go through a
// batch command, the two Engine values run the Tarnel program, and Png and Settings are written in
// the test's own process.
enum class Writer {
    Document,
    Csv,
    Netcdf,
    EngineResults,
    EngineOutputFile,
    Png,
    Settings,
    Svg,
    SliceCsv
};

struct DiskFullCase {
    const char* name;
    Writer writer;
    bool large; // larger than a write buffer, so part of it reaches the disk before the failure
};

// Lets GoogleTest print a case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const DiskFullCase& c) {
    return out << c.name;
}

// The path goes into the XML unescaped, so it must not hold characters such as & or <.
QByteArray outputRow(const QString& path) {
    return "  <Output>\n    <PortPath>/World/Pump/flow</PortPath>\n    <OutputPathName>" +
           path.toUtf8() + "</OutputPathName>\n  </Output>\n";
}

// 870 bytes of numbered lines, so a file cut short or partly overwritten compares unequal.
QByteArray oldBytes() {
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "the old file, line " + QByteArray::number(i) + "\n";
    return bytes;
}

// Every file under `root` but the disk's filler, relative to it.
QStringList filesUnder(const QString& root) {
    QStringList files;
    // Hidden files are listed too, so a temporary file with a leading dot counts as a leftover.
    // Directories are not listed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        // What a failed run keeps for a resume is no results file.
        const QString name = it.fileName();
        // The filler is matched by its path from the root, the other names at any depth.
        if (relative != QLatin1String(".filler") && !name.endsWith(QLatin1String(".partial")) &&
            name != QLatin1String("Tarnel.journal") && name != QLatin1String("run.json") &&
            name != QLatin1String("run-document.sorvane"))
            files << relative;
    }
    // The iterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
}

QStringList environmentWithTemp(const QString& temp) {
    QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    // An inherited TMPDIR is taken out first, so the list ends up with a single entry for it.
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [](const QString& v) { return v.startsWith("TMPDIR="); }),
                      environment.end());
    environment << QStringLiteral("TMPDIR=") + temp;
    return environment;
}

QProcessEnvironment processEnvironment(const QStringList& variables) {
    QProcessEnvironment environment;
    for (const QString& variable : variables) {
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const qsizetype equals = variable.indexOf(QLatin1Char('='));
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    return environment;
}

QImage noiseImage(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. Noise hardly compresses: at side 256
    // there are 196608 bytes of colour, so the PNG stays far larger than the 8192 bytes a large
    // case leaves free.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {};

// The order matters: the old file, the engine's directory and the plotted results are made while
// there is room, then the disk is filled, then the one write under test is tried. The inputs
// written after that point have to lie off the small disk, or they would fail first.
TEST_P(DiskFullTest, FailsWithTheReasonAndLeavesTheOldFile) {
    const DiskFullCase& c = GetParam();
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem().toStdString();
    ExampleCopy examples;
    const QString target = disk.path(QStringLiteral("old-file"));
    // This writer is given no target path. Its results go below the temporary directory, so there
    // is no old file to keep and the check at the end differs.
    const bool engineResults = c.writer == Writer::EngineResults;
    if (engineResults) {
        // The engine's private directory, made before the disk is full.
        ASSERT_TRUE(QDir().mkpath(disk.path(QStringLiteral("sorvane-%1").arg(::getuid()))));
        QFile::setPermissions(disk.path(QStringLiteral("sorvane-%1").arg(::getuid())),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    } else {
        ASSERT_TRUE(writeTestFile(target, oldBytes()));
    }
    // The plot's writers draw the results of a run made before the disk is full.
    const bool plots = c.writer == Writer::Svg || c.writer == Writer::SliceCsv;
    const QString plotted =
        examples.write(QStringLiteral("plotted.sorvane"), pumpDocument(c.large ? 4800 : 30, 10));
    if (plots) {
        const BatchRun run = runBatch({QStringLiteral("run"), plotted});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
    }
    // Nothing fits when small; when large, the first pages do. The settings need one page more,
    // for the lock file they take before writing.
    const qint64 settingsLock = c.writer == Writer::Settings ? 4096 : 0;
    // Bytes left free: 0 for a small case and 8192 for a large one; for the settings 4096 and
    // 12288.
    ASSERT_TRUE(disk.leaveFree((c.large ? 8192 : 0) + settingsLock));

    // Starts as true, so a case that forgot to record its outcome would fail the check below.
    bool succeeded = true;
    QString message;
    switch (c.writer) {
    case Writer::Document: {
        QByteArray extra;
        // A small case adds no rows. The 600 rows of a large one come to more than 70000 bytes,
        // well past the free space.
        for (int i = 0; c.large && i < 600; ++i)
            extra += outputRow(QStringLiteral("/nowhere/out-%1.txt").arg(i));
        const QString in =
            examples.write(QStringLiteral("in.sorvane"), pumpDocument(30, 10, extra));
        const BatchRun run = runBatch({QStringLiteral("resave"), in, target});
        // A crash also counts as not succeeding, but the check for the reason in the message then
        // still has to pass.
        succeeded = run.exitCode == 0 && !run.crashed;
        message = run.err;
        break;
    }
    case Writer::Csv:
    case Writer::Netcdf: {
        const QString doc =
            examples.write(QStringLiteral("run.sorvane"), pumpDocument(c.large ? 480 : 30, 10));
        // The simulation runs now, with the disk already full, and its export goes to the target
        // there.
        const BatchRun run = runBatch(
            {QStringLiteral("export"), doc, QStringLiteral("--run"),
             c.writer == Writer::Csv ? QStringLiteral("--csv") : QStringLiteral("--netcdf"),
             target});
        succeeded = run.exitCode == 0 && !run.crashed;
        message = run.err;
        break;
    }
    case Writer::EngineResults:
    case Writer::EngineOutputFile: {
        // For EngineResults the document names no output file and TMPDIR points at the full disk.
        // For EngineOutputFile the temporary directory stays where it was and the output row names
        // the target, so the output file is what meets the full disk.
        const QString doc = examples.write(
            QStringLiteral("run.sorvane"),
            engineResults ? pumpDocument(c.large ? 480 : 30, 10)
                          : pumpDocument(c.large ? 4800 : 30, 10, outputRow(target)));
        const QStringList environment =
            engineResults ? environmentWithTemp(disk.root())
                          : QProcessEnvironment::systemEnvironment().toStringList();
        const BatchRun run = runBatch({doc}, QStringLiteral(SORVANE_BIN_DIR "/Tarnel"),
                                      processEnvironment(environment));
        succeeded = run.exitCode == 0 && !run.crashed;
        message = run.err;
        // The engine must not announce a file it failed to write.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Wrote"))) << describe(run);
        break;
    }
    case Writer::Png:
        succeeded = writePngFile(noiseImage(c.large ? 256 : 4), target, &message);
        break;
    case Writer::Svg:
    case Writer::SliceCsv: {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt's offscreen platform lets the plot command draw without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const BatchRun run = runBatch(
            {QStringLiteral("plot"), plotted, QStringLiteral("--axis"), QStringLiteral("day"),
             c.writer == Writer::Svg ? QStringLiteral("--svg") : QStringLiteral("--csv"), target},
            batchProgram(), environment);
        succeeded = run.exitCode == 0 && !run.crashed;
        message = run.err;
        break;
    }
    case Writer::Settings: {
        QSettings settings(target, QSettings::defaultFormat());
        // The large list repeats an 18-byte path 2000 times, 36000 bytes before any separators,
        // against 12288 free.
        settings.setValue(QStringLiteral("recentDocuments"),
                          QStringList(c.large ? 2000 : 1, QStringLiteral("/a/recent/document")));
        LogCapture log;
        // Returns an empty string on success and the reason otherwise. The settings object is
        // destroyed at the end of this case, so the disk is inspected after its destructor has run
        // as well.
        message = SafeSettingsFormat::sync(settings);
        succeeded = message.isEmpty();
        break;
    }
    }

    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(message.contains(noSpace)) << message.toStdString();
    if (engineResults) {
        // The private directory made above does not show up here, as the listing holds files
        // alone.
        EXPECT_EQ(filesUnder(disk.root()), QStringList()) << "no results file, whole or cut";
    } else {
        EXPECT_EQ(test::readTestFile(target), oldBytes()) << "the old file is as it was";
        // The listing must hold the target and nothing else, which catches a temporary file left
        // beside it.
        EXPECT_EQ(filesUnder(disk.root()), QStringList{QStringLiteral("old-file")})
            << "nothing half-written is left";
    }
}

// Each writer comes twice: small, where the first bytes already find no room, and large, where
// some reach the disk before the failure. The names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryWriter, DiskFullTest,
    ::testing::Values(DiskFullCase{"DocumentSmall", Writer::Document, false},
                      DiskFullCase{"DocumentLarge", Writer::Document, true},
                      DiskFullCase{"CsvSmall", Writer::Csv, false},
                      DiskFullCase{"CsvLarge", Writer::Csv, true},
                      DiskFullCase{"NetcdfSmall", Writer::Netcdf, false},
                      DiskFullCase{"NetcdfLarge", Writer::Netcdf, true},
                      DiskFullCase{"EngineResultsSmall", Writer::EngineResults, false},
                      DiskFullCase{"EngineResultsLarge", Writer::EngineResults, true},
                      DiskFullCase{"EngineOutputFileSmall", Writer::EngineOutputFile, false},
                      DiskFullCase{"EngineOutputFileLarge", Writer::EngineOutputFile, true},
                      DiskFullCase{"PngSmall", Writer::Png, false},
                      DiskFullCase{"PngLarge", Writer::Png, true},
                      DiskFullCase{"SettingsSmall", Writer::Settings, false},
                      DiskFullCase{"SettingsLarge", Writer::Settings, true},
                      DiskFullCase{"PlotSvgSmall", Writer::Svg, false},
                      DiskFullCase{"PlotSvgLarge", Writer::Svg, true},
                      DiskFullCase{"SliceCsvSmall", Writer::SliceCsv, false},
                      DiskFullCase{"SliceCsvLarge", Writer::SliceCsv, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Save in the window: the sheet names the reason, the file on disk stays as it was and the
// document stays edited.
TEST(DiskFullWindowTest, SaveNamesTheReasonAndKeepsTheFile) {
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem().toStdString();
    // Both files are copied while there is room, the model beside the document.
    for (const char* name : {"pump.sorvane", "pump-model.xml"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORVANE_EXAMPLES_DIR "/") + name,
                                disk.path(QString::fromLatin1(name))));
    const QString path = disk.path(QStringLiteral("pump.sorvane"));
    const QByteArray before = test::readTestFile(path);

    ScriptedAlertPresenter alerts{1};
    // Declared before the application, so the scripted presenter is in place when the document
    // opens and is removed after the application is gone.
    AlertService::ScopedPresenter installed{&alerts};
    AppController app;
    MyDocument* document = app.documentController().openDocument(path);
    ASSERT_TRUE(document);
    // Makes the edit that the failed save must leave pending.
    app.documentController().windowOf(*document)->addOrRemoveInitialization(TableSegment::Add);
    ASSERT_TRUE(disk.leaveFree(0));
    // Drops whatever was recorded so far, so the single request expected below is the save's.
    alerts.clear();
    EXPECT_FALSE(app.documentController().saveDocumentTo(*document, path));
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_TRUE(alerts.requests()[0].informativeText.contains(noSpace))
        << alerts.requests()[0].informativeText.toStdString();
    EXPECT_EQ(test::readTestFile(path), before);
    EXPECT_TRUE(document->isDocumentEdited());

    // The edit is still pending after the failed save, so the undo stack is marked clean before
    // quitting.
    document->undoStack().setClean();
    app.documentController().quit();
    // Objects given to deleteLater() wait for an event loop that does not run here. Sending the
    // events by hand deletes them while the application and the disk still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same writes with room enough succeed, so the failures above are the disk's.
TEST(DiskWithRoomTest, TheSameWritesSucceed) {
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem().toStdString();
    ExampleCopy examples;
    const QString in = examples.write(QStringLiteral("in.sorvane"), pumpDocument(30, 10));
    const BatchRun resave = runBatch({QStringLiteral("resave"), in, disk.path("doc.sorvane")});
    EXPECT_EQ(resave.exitCode, 0) << describe(resave);
    QString reason;
    EXPECT_TRUE(writePngFile(noiseImage(64), disk.path("plot.png"), &reason))
        << reason.toStdString();
    // Reads the file back, so it must decode as an image of the right size, not merely exist.
    EXPECT_EQ(QImage(disk.path("plot.png")).size(), QSize(64, 64));
    {
        // The block ends the writing object's life before the file is opened again below.
        QSettings settings(disk.path("settings.conf"), QSettings::defaultFormat());
        // The first entry holds a comma, which separates list entries in an INI file. Unless it is
        // quoted, the list would come back as three entries instead of two.
        settings.setValue(QStringLiteral("recentDocuments"), QStringList{"/a, b", "/c"});
        EXPECT_EQ(SafeSettingsFormat::sync(settings), QString());
    }
    // Reads with Qt's own INI format rather than the default format used for writing, so the two
    // have to agree on the file.
    EXPECT_EQ(QSettings(disk.path("settings.conf"), QSettings::IniFormat)
                  .value(QStringLiteral("recentDocuments")),
              QStringList({"/a, b", "/c"}))
        << "written as Qt's INI format writes it";
}

} // namespace
} // namespace sorvane::test
