// The engine's own document argument and the files its outputs name: a document that is no
// regular file or is too large is refused at once, and an output row that would write over
// what the run reads is refused before anything is written.
#include "EngineTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sorvane::test {
namespace {

// Two recorded outputs, y = x + day and z = x * day, so that a simulation can have two output rows
// with different sources. Each call builds the same text, which lets a test compare a file with a
// fresh copy.
ModelText pumpModel() {
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                    {{QStringLiteral("x"), QStringLiteral("1")}},
                    {recorded(QStringLiteral("y"), QStringLiteral("x + day")),
                     recorded(QStringLiteral("z"), QStringLiteral("x * day"))});
    return model;
}

TEST(TarnelOwnFiles, ADocumentThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
    EngineScratch scratch;
    const QString fifo = scratch.path(QStringLiteral("fifo.sorvane"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = scratch.path(QStringLiteral("large.sorvane"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 64 << 20 is 67,108,864 bytes, exactly 64 MiB; the one byte more makes this the smallest
        // file that is too large.
        ASSERT_TRUE(file.resize((qint64(64) << 20) + 1)); // sparse: no disk is used
    }
    struct Case {
        QString path;
        QString says;
    };
    // The third path, made from an empty name, is the scratch folder itself. The device and the
    // folder exist and can be opened, so their kind has to be what refuses them.
    const Case cases[] = {
        {fifo, QStringLiteral("not a file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("not a file")},
        {scratch.path(QString()), QStringLiteral("not a file")},
        {large, QStringLiteral("larger than 64 MiB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        // The time is checked only after the program has ended, so the limit below catches a slow
        // refusal.
        const TarnelRun run = runTarnel({c.path});
        // Without the check a FIFO waits forever and /dev/zero reads until memory runs out.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains(c.path)) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains(c.says)) << run.err.toStdString();
    }
}

TEST(TarnelOwnFiles, OutputRowsWritingOverTheRunsInputsAreRefusedBeforeAnythingIsWritten) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("weather.txt"), QStringLiteral("1\n2\n3\n4\n"));
    // The spelling sub/../model.xml leads to the model only if the folder sub exists.
    ASSERT_TRUE(QDir(scratch.path(QString())).mkdir(QStringLiteral("sub")));
    struct Case {
        const char* what;
        QStringList files; // one output row each
        QString says;
    };
    const Case cases[] = {
        {"the document",
         {QStringLiteral("run.sorvane")},
         QStringLiteral("output row 1 writes to the simulation document itself")},
        {"the model by another spelling",
         {QStringLiteral("sub/../model.xml")},
         QStringLiteral("output row 1 writes to the model document ") +
             scratch.path(QStringLiteral("model.xml"))},
        {"the results file",
         {resultsPath()},
         QStringLiteral("output row 1 writes to the run's results file")},
        {"two rows, one file",
         {QStringLiteral("y.txt"), QStringLiteral("./y.txt")},
         QStringLiteral("output rows 1 and 2 write to the same file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulationText simulation;
        simulation.modelPath = QStringLiteral("model.xml");
        simulation.output(QStringLiteral("/World/A/y"), c.files[0]);
        // The second row records z, so the two rows clash in their file alone and not in their
        // source.
        if (c.files.size() > 1)
            simulation.output(QStringLiteral("/World/A/z"), c.files[1]);
        // Kept as text to compare with model.xml after the run.
        const QString model = pumpModel().xml();
        const TarnelRun run = scratch.run(pumpModel(), simulation);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains(c.says)) << run.err.toStdString();
        // The inputs are as they were, and no output was written.
        QFile document(scratch.path(QStringLiteral("run.sorvane")));
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        // Had the output been opened for writing before the refusal, the document would be empty
        // or changed here.
        EXPECT_EQ(QString::fromUtf8(document.readAll()), simulation.xml());
        QFile modelFile(scratch.path(QStringLiteral("model.xml")));
        ASSERT_TRUE(modelFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(modelFile.readAll()), model);
        // This matters most for the two rows sharing y.txt: the first must not be written before
        // the clash with the second is found.
        EXPECT_FALSE(QFile::exists(scratch.path(QStringLiteral("y.txt"))));
    }
}

TEST(TarnelOwnFiles, OutputsIntoADeviceAreWrittenIntoIt) {
    EngineScratch scratch;
    SimulationText simulation;
    // Both rows name the same path, which is refused for an ordinary file but must be accepted for
    // a device.
    simulation.output(QStringLiteral("/World/A/y"), QStringLiteral("/dev/null"));
    simulation.output(QStringLiteral("/World/A/z"), QStringLiteral("/dev/null"));
    const TarnelRun run = scratch.run(pumpModel(), simulation);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    struct stat info {};
    // An engine that wrote a temporary file and renamed it over the target would leave an ordinary
    // file in place of the device. The test therefore looks at the kind of file and not only at
    // the exit status.
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(TarnelMessages, ProgressLinesGiveDaysInPlainDigits) {
    EngineScratch scratch;
    SimulationText simulation;
    simulation.runLength = QStringLiteral("200000");
    // The interval of 0 asks for progress lines however quickly the run ends; with none, the loop
    // below would check nothing.
    const TarnelRun run =
        scratch.run(pumpModel(), simulation, {QStringLiteral("TARNEL_PROGRESS_INTERVAL_MS=0")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList progress = run.out.split('\n').filter(QStringLiteral("Progress: "));
    ASSERT_FALSE(progress.isEmpty()) << run.out.left(2000).toStdString();
    for (const QString& line : progress) {
        EXPECT_TRUE(line.contains(QStringLiteral(" of 200000, "))) << line.toStdString();
        // An exponent would show up as, for example, 2e+05 in place of 200000.
        EXPECT_FALSE(line.contains(QStringLiteral("e+"))) << line.toStdString();
    }
}

TEST(TarnelMessages, AnExpressionTooLongIsQuotedByItsHead) {
    EngineScratch scratch;
    // One x, 200000 plus signs and one 1 make 200002 characters, the count expected in the
    // message.
    const QString expression = QStringLiteral("x") + QString(200000, u'+') + QStringLiteral("1");
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                    {{QStringLiteral("x"), QStringLiteral("1")}},
                    {recorded(QStringLiteral("y"), expression)});
    const TarnelRun run = scratch.run(model, SimulationText{});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.errorLines().size(), 1) << run.err.left(500).toStdString();
    // The bound leaves room for the path, the reason and the head of the expression, but not for
    // the expression itself.
    EXPECT_LT(run.errorLines()[0].size(), 400) << run.errorLines()[0].left(500).toStdString();
    EXPECT_TRUE(run.errorLines()[0].contains(QStringLiteral("(200002 characters)")));
}

} // namespace
} // namespace sorvane::test
