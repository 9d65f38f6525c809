// Runs and exports that would write over the document's own files are refused before anything
// is written, naming the rows or the file.
#include "BatchTestSupport.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::ExampleCopy;
using test::runBatch;

// Each test works on its own ExampleCopy, runs the batch program on it and then checks the exit
// code, the error text and the files on disk. outputRow writes the XML row that the first test
// splices into the document; its arguments go in unescaped, so they must be plain XML text. The
// export tests first need a finished run, because an export without --run reads the last run's
// results. The last test needs no earlier run: it prepares a temporary folder and points the
// program at it through TMPDIR.
QByteArray outputRow(const QByteArray& port, const QByteArray& file) {
    return "  <Output>\n    <PortPath>" + port + "</PortPath>\n    <OutputPathName>" + file +
           "</OutputPathName>\n  </Output>\n";
}

TEST(BatchOwnFiles, RunsWhoseOutputsWouldWriteOverTheirInputsAreRefused) {
    struct Case {
        const char* what;
        QByteArray rows;
        QString says;
    };
    const Case cases[] = {
        {"the document", outputRow("/World/Pump/flow", "pump.sorvane"),
         "Output row 1 writes to the simulation document itself."},
        {"the model", outputRow("/World/Pump/flow", "./pump-model.xml"),
         "Output row 1 writes to the model document "},
        {"two rows, one file",
         outputRow("/World/Pump/flow", "out.txt") + outputRow("/World/Pump/pressure", "out.txt"),
         "Output rows 1 and 2 write to the same file out.txt."},
    };
    // The copy is made anew for each case, so rows spliced in for one case are not in the document
    // of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleCopy examples;
        const QString document = examples.path("pump.sorvane");
        QByteArray text = test::readTestFile(document);
        // The rows go just before the closing tag, which keeps them inside the Simulation element.
        // The edited text is kept, as the check after the run compares the document with it and
        // not with the example as shipped.
        text.replace("</Simulation>", c.rows + "</Simulation>");
        examples.write("pump.sorvane", text);
        const QByteArray model = test::readTestFile(examples.path("pump-model.xml"));
        const BatchRun run = runBatch({"run", document});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(c.says)) << describe(run);
        EXPECT_FALSE(run.out.contains("Starting task")) << describe(run); // no engine started
        EXPECT_EQ(test::readTestFile(document), text);
        EXPECT_EQ(test::readTestFile(examples.path("pump-model.xml")), model);
        EXPECT_FALSE(QFile::exists(examples.path("out.txt")));
    }
}

TEST(BatchOwnFiles, ExportOntoTheDocumentOrItsModelIsRefused) {
    ExampleCopy examples;
    const QString document = examples.path("pump.sorvane");
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    const QByteArray before = test::readTestFile(document);
    const QString link = examples.path("link.sorvane");
    // The first command below names the document through this symbolic link, so comparing the two
    // path strings would not find that they are one file.
    ASSERT_TRUE(QFile::link(document, link));
    for (const QStringList& command :
         {QStringList{"export", document, "--csv", link},
          QStringList{"export", document, "--csv", examples.path("pump-model.xml"), "--run"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const BatchRun run = runBatch(command);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(": it is the simulation document itself") ||
                    run.err.contains(": it is the model document"))
            << describe(run);
        EXPECT_EQ(test::readTestFile(document), before);
    }
}

TEST(BatchOwnFiles, AResultsFileThatIsALinkInTheLastRunIsRefused) {
    ExampleCopy examples;
    const QString document = examples.path("pump.sorvane");
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    const QString results = test::lastRunResultsPath(document);
    const QString elsewhere = examples.path("elsewhere.txt");
    // The results stay readable through the link, so a refusal is about the link itself and not
    // about a missing file.
    ASSERT_TRUE(QFile::rename(results, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, results));
    const BatchRun run = runBatch({"export", document, "--csv", examples.path("out.csv")});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(results + " in the last run's folder is a symbolic link"))
        << describe(run);
    EXPECT_FALSE(QFile::exists(examples.path("out.csv")));
}

TEST(BatchOwnFiles, AnUnsafePrivateFolderIsNamedNotTakenForAMissingEngine) {
    ExampleCopy examples;
    QTemporaryDir temp;
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("sorvane-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The mode is set apart from mkdir because the umask would take bits away from a mode given at
    // creation. With 0777 every user may write to the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temp.path());
    const BatchRun run =
        runBatch({"run", examples.path("pump.sorvane")}, test::batchProgram(), environment);
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(folder)) << describe(run);
    EXPECT_FALSE(run.err.contains("not found")) << describe(run);
}

} // namespace
} // namespace sorvane
