/*
 * Drives the Ostra window as a sender and a user would, and checks what it lists, plots, copies
 * and writes. Files go in through the service, the queue reads them while events are processed,
 * the waves land in the store, and the window's list, value table and plot show what the store
 * holds. Accepting a path is not the same as having imported it, so a test calls importsFinish()
 * before it looks at the waves. The value table, the plot and the exports follow the selection in
 * the wave list, which a test therefore sets first.
 */
#include "ostra/window/OstraWindow.h"

#include "ostra/ImportQueue.h"
#include "ostra/OstraService.h"
#include "ostra/WaveFile.h"
#include "ostra/WaveStore.h"
#include "ostra/WaveTable.h"
#include "ostra/window/WaveListModel.h"
#include "ostra/window/WavePlot.h"
#include "support/FifoReader.h"
#include "support/ServiceAnswer.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineSeries>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QValueAxis>

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::ostra;

namespace {

using sorvane::test::answerOf;

// Two runs of three days, and one output file of the same six rows.
const QByteArray sweepResults("row\t/World/rate\tday\tflow\tpressure\n"
                              "0\t1\t1\t3\t1\n1\t1\t2\t4\t1\n2\t1\t3\t5\t1\n"
                              "3\t2\t1\t6\t2\n4\t2\t2\t8\t2\n5\t2\t3\t10\t2\n");
// There is no header here, so the wave takes its name from the file: level.txt becomes "level".
const QByteArray output("2\n4\n6\n8\n10\n12\n");

class OstraWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        results = dir.filePath(QStringLiteral("Tarnel.txt"));
        out = dir.filePath(QStringLiteral("level.txt"));
        ASSERT_TRUE(test::writeTestFile(results, sweepResults));
        ASSERT_TRUE(test::writeTestFile(out, output));
    }
    bool importsFinish() {
        QDeadlineTimer deadline(30000);
        // The queue finishes its work only while events run in this thread, so a plain wait would
        // never see it idle.
        while (!imports.idle() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass delivers what was still queued when the last import ended, so that the
        // window is up to date before a test looks at it.
        QCoreApplication::processEvents();
        return imports.idle();
    }
    QString cell(int row, int column) {
        return window.waveList().model()->index(row, column).data().toString();
    }
    QString status() { return window.statusBar()->currentMessage(); }

    // The order matters: the queue refers to the store, the service to the queue, and the window
    // to all three. Destruction runs the other way, so the window goes first and nothing outlives
    // what it refers to.
    QTemporaryDir dir;
    QString results;
    QString out;
    WaveStore store;
    ImportQueue imports{store, WaveFile::defaultMaximumBytes};
    OstraService service{imports};
    OstraWindow window{store, imports, service};
};

TEST_F(OstraWindowTest, ListsTheWavesAndShowsTheSelectedOnes) {
    // The list returned holds the refusals. Empty means that both paths were accepted, not that
    // they have been read.
    EXPECT_TRUE(service.importPaths({results, out}).isEmpty());
    ASSERT_TRUE(importsFinish());
    ASSERT_EQ(window.waveList().model()->rowCount(), 3);
    const QStringList flow{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4), cell(0, 5)};
    // Name, source, points, smallest, largest and mean: flow is 3, 4, 5, 6, 8, 10, whose sum of 36
    // over 6 points gives the last 6.
    EXPECT_EQ(flow, (QStringList{"flow", "Tarnel.txt", "6", "3", "10", "6"}));
    EXPECT_EQ(cell(2, 0), QStringLiteral("level"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("12"));
    // The status bar keeps the latest message, and the output file was imported last.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Imported %1").arg(out)))
        << status().toStdString();

    // The first import is shown at once.
    EXPECT_EQ(window.valueTable().model()->columnCount(), 1);
    EXPECT_EQ(window.plot().drawnWaveCount(), 1);

    window.waveList().selectAll();
    EXPECT_EQ(window.valueTable().model()->columnCount(), 3);
    EXPECT_EQ(window.valueTable().model()->rowCount(), 6);
    // Column 0 is flow and row 4 its fifth value, 8.
    EXPECT_EQ(window.valueTable().model()->index(4, 0).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(window.plot().drawnWaveCount(), 3);
    EXPECT_EQ(window.plot().lineCount(), 3);

    // Against the day, each run is its own line, and the output file (which has no days) is left
    // out with a word.
    window.plot().setAxis(QStringLiteral("day"));
    EXPECT_EQ(window.plot().axis(), QStringLiteral("day"));
    EXPECT_EQ(window.plot().drawnWaveCount(), 2);
    // Two waves, flow and pressure, times two runs give four lines.
    EXPECT_EQ(window.plot().lineCount(), 4);
    window.plot().setAxis(QStringLiteral("/World/rate"));
    EXPECT_EQ(window.plot().axis(), QStringLiteral("/World/rate"));
}

TEST_F(OstraWindowTest, ASweepAgainstTheDayShowsEachRunInItsOwnColourOnRoundTicks) {
    // The sender names its document; the waves say so, and the window comes to the front.
    window.showMinimized();
    const QJsonObject reply =
        answerOf(service, {{"operation", "importWaves"},
                           {"paths", QJsonArray{results}},
                           {"document", dir.filePath(QStringLiteral("pump sweep.sorvane"))}});
    EXPECT_EQ(reply.value("status").toString(), QStringLiteral("ok"));
    ASSERT_TRUE(importsFinish());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(cell(0, WaveListModel::Source), QStringLiteral("pump sweep.sorvane: Tarnel.txt"));
    const QString tip =
        window.waveList().model()->index(0, WaveListModel::Source).data(Qt::ToolTipRole).toString();
    // The tooltip runs from the document's name to the full path of the results file, while the
    // cell shows the short file name.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("pump sweep.sorvane, run of "))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(results)) << tip.toStdString();

    window.waveList().selectRow(0); // flow
    window.plot().setAxis(QStringLiteral("day"));
    const QList<QAbstractSeries*> series = window.plot().chart()->series();
    // With flow alone selected, the two series are its two runs, one for each rate.
    ASSERT_EQ(series.size(), 2);
    // These casts are unchecked, as are those of the axes below: they rely on the plot drawing
    // line series on value axes.
    const auto* first = static_cast<QLineSeries*>(series[0]);
    const auto* second = static_cast<QLineSeries*>(series[1]);
    EXPECT_NE(first->color(), second->color());
    // The label keeps the last part of the column's path, so "/World/rate" reads as "rate".
    EXPECT_EQ(first->name(), QStringLiteral("flow, rate = 1"));
    EXPECT_EQ(second->name(), QStringLiteral("flow, rate = 2"));
    for (QAbstractAxis* axis : window.plot().chart()->axes()) {
        const auto* values = static_cast<QValueAxis*>(axis);
        // Qt charts use the tick interval just for dynamic ticks; with fixed ones the interval
        // checked below would have no effect.
        EXPECT_EQ(values->tickType(), QValueAxis::TicksDynamic);
        const double interval = values->tickInterval();
        // Divides out the power of ten: 0.5 has a logarithm of about -0.3, floored to -1, and 0.5
        // / 0.1 gives 5. The small addition keeps an exact power of ten from falling into the
        // decade below through rounding.
        const double mantissa = interval / std::pow(10.0, std::floor(std::log10(interval) + 1e-9));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                    std::abs(mantissa - 5) < 1e-9)
            << interval;
    }
}

TEST_F(OstraWindowTest, CopyExportAndSaveWriteTheWaves) {
    EXPECT_TRUE(service.importPaths({results, out}).isEmpty());
    ASSERT_TRUE(importsFinish());
    window.waveList().selectAll();
    // These are pointers to waves held elsewhere, not copies, so they are used here before
    // anything is imported again.
    const std::vector<const Wave*> all = window.selectedWaves();
    ASSERT_EQ(all.size(), 3u);

    window.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), WaveTable::tabSeparated(all));
    // Comparing with tabSeparated() alone would pass if both were wrong, so the start is spelled
    // out too: row 0 holds flow 3, pressure 1 and level 2.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QStringLiteral("row\tflow\tpressure\tlevel\n0\t3\t1\t2\n")));

    QString error;
    const QString csv = dir.filePath(QStringLiteral("waves.csv"));
    ASSERT_TRUE(window.exportCsvTo(csv, &error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), WaveTable::csv(all));
    // The folder "gone" does not exist, so the file cannot be created, and the error has to name
    // the path.
    EXPECT_FALSE(window.exportCsvTo(dir.filePath(QStringLiteral("gone/waves.csv")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone/waves.csv"))) << error.toStdString();

    const QString folder = dir.filePath(QStringLiteral("waves"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(window.existingWaveFiles(folder).isEmpty());
    ASSERT_TRUE(window.saveWavesInto(folder, &error)) << error.toStdString();
    // QDir sorts by name, which puts level before pressure. existingWaveFiles() below keeps the
    // order of the selection instead.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"flow.csv", "level.csv", "pressure.csv"}));
    // Saving again would replace them: the window asks first.
    EXPECT_EQ(window.existingWaveFiles(folder),
              (QStringList{"flow.csv", "pressure.csv", "level.csv"}));
}

// Export CSV and Save Waves write into a FIFO or a device at the path as it stands, replace a
// regular file whole, and refuse a folder or a socket by name.
TEST_F(OstraWindowTest, ExportsWriteIntoPipesAndDevicesAndReplaceOnlyRegularFiles) {
    EXPECT_TRUE(service.importPaths({results, out}).isEmpty());
    ASSERT_TRUE(importsFinish());
    window.waveList().selectAll();
    const QByteArray csv = WaveTable::csv(window.selectedWaves());
    enum class Kind { RegularFile, Fifo, NullDevice, Folder, Socket };
    const struct {
        const char* name;
        Kind kind;
    } targets[] = {{"a regular file", Kind::RegularFile},
                   {"a FIFO with a reader", Kind::Fifo},
                   {"the null device", Kind::NullDevice},
                   {"a folder", Kind::Folder},
                   {"a socket", Kind::Socket}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        // A fresh folder for each target, declared before the reader and the socket so that it is
        // removed after they are gone.
        QTemporaryDir scratch;
        QString path = scratch.filePath(QStringLiteral("out.csv"));
        std::optional<test::FifoReader> reader;
        std::optional<test::BoundSocket> socket;
        switch (target.kind) {
        case Kind::RegularFile:
            ASSERT_TRUE(test::writeTestFile(path, "old"));
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // The reader has to be there before the export, since opening a FIFO for writing
            // normally blocks until someone opens it for reading.
            reader.emplace(path);
            break;
        case Kind::NullDevice:
            path = test::nullDeviceIn(scratch.path());
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Kind::Socket:
            socket.emplace(path);
            // A socket's address has room for a short path (108 bytes on Linux). When the
            // temporary folder is too deep, this target is skipped, not failed.
            if (socket->tooLong())
                continue; // a temporary folder too deep for a socket's name
            ASSERT_TRUE(socket->bound());
            break;
        }
        QString error;
        const bool written = window.exportCsvTo(path, &error);
        // lstat() looks at the entry itself and follows no link, so it shows whether the export
        // left the kind of file that was there or put another in its place.
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        switch (target.kind) {
        case Kind::RegularFile: {
            ASSERT_TRUE(written) << error.toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Equality with the whole text also shows that nothing of "old" is left.
            EXPECT_EQ(file.readAll(), csv);
            break;
        }
        case Kind::Fifo:
            ASSERT_TRUE(written) << error.toStdString();
            EXPECT_TRUE(S_ISFIFO(after.st_mode));
            // The file type proves that the pipe was kept, and the bytes read from its other end
            // prove that the data went through it.
            EXPECT_EQ(reader->finish(), csv);
            break;
        case Kind::NullDevice:
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_TRUE(S_ISCHR(after.st_mode));
            break;
        case Kind::Folder:
        case Kind::Socket:
            EXPECT_FALSE(written);
            // After a refusal the entry must still be what it was, so the error and the type are
            // both checked.
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(target.kind == Kind::Folder ? S_ISDIR(after.st_mode)
                                                    : S_ISSOCK(after.st_mode));
            break;
        }
    }

    // A wave saved into a folder where its file is a FIFO goes down the pipe.
    const QString folder = dir.filePath(QStringLiteral("piped"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The name has to be the one that saving gives the wave flow, or the save would create a
    // regular file next to the pipe.
    const QString fifo = QDir(folder).filePath(QStringLiteral("flow.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    test::FifoReader reader(fifo);
    const Wave* flow = window.selectedWaves().front();
    ASSERT_EQ(flow->name, QStringLiteral("flow"));
    QString error;
    // Saves one wave directly, without the window, because the FIFO stands for that wave's file
    // alone.
    ASSERT_TRUE(WaveTable::saveWaves(folder, {flow}, &error)) << error.toStdString();
    EXPECT_EQ(reader.finish(), WaveTable::csv({flow}));
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

TEST_F(OstraWindowTest, ReimportKeepsTheSelectionAndRefusalsAreShown) {
    EXPECT_TRUE(service.importPaths({results, out}).isEmpty());
    ASSERT_TRUE(importsFinish());
    window.waveList().selectAll();
    // The same path with one row instead of six, and no rate column. The names flow and pressure
    // stay, so the new waves take the place of the old ones.
    ASSERT_TRUE(test::writeTestFile(results, "row\tday\tflow\tpressure\n0\t1\t30\t10\n"));
    EXPECT_TRUE(service.importPaths({results}).isEmpty());
    ASSERT_TRUE(importsFinish());
    EXPECT_TRUE(status().contains(QStringLiteral("replaced the 2 waves")))
        << status().toStdString();
    // Still three selected: the two replaced waves and level, which this import did not touch.
    EXPECT_EQ(window.selectedWaves().size(), 3u);
    // Column 2 counts the points, down from 6 to 1.
    EXPECT_EQ(cell(0, 2), QStringLiteral("1"));
    EXPECT_EQ(window.valueTable().model()->index(0, 0).data().toString(), QStringLiteral("30"));

    const QStringList refused = service.importPaths({dir.path()});
    // A folder is refused during the call itself, so there is no import to wait for, and the
    // status bar already shows the reason.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(status(),
              QStringLiteral("Could not import %1: it is a folder, not a file").arg(dir.path()));
}

} // namespace
