// Every way sorvane-batch refuses or fails a document ends in one line on standard error that
// names the document once and says why, never an alert or a log line repeating it.
#include "BatchTestSupport.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::ExampleCopy;
using test::runBatch;

// The example pump document with `from` replaced by `to`.
void edit(const ExampleCopy& examples, const QByteArray& from, const QByteArray& to) {
    // The document is read from the scratch copy, so edits made one after another add up. If
    // `from` is missing, the assertion leaves only this helper: the test goes on with the document
    // unchanged, but is already marked as failed.
    QByteArray text = test::readTestFile(examples.path("pump.sorvane"));
    ASSERT_TRUE(text.contains(from)) << from.toStdString();
    text.replace(from, to);
    examples.write("pump.sorvane", text);
}

// The row ends with the closing Simulation tag because callers put it in place of that tag, which
// adds the row at the end of the document and closes it again.
QByteArray outputRow(const QByteArray& port, const QByteArray& file) {
    return "<Output><PortPath>" + port + "</PortPath><OutputPathName>" + file +
           "</OutputPathName></Output></Simulation>";
}

// Each case starts from a valid document and breaks one thing, in the document, the command or the
// program's surroundings. The four checks after the run are the same for every case.
TEST(BatchRefusals, SayWhyInOneLineNamingTheDocumentOnce) {
    struct Case {
        const char* what;
        // Prepares the copy; the command is then run on its pump document.
        std::function<void(const ExampleCopy&)> prepare;
        QStringList command; // DOC stands for the document
        QString says;
        bool alone = false; // a sorvane-batch with no engine beside it
        bool noLauncher = false;
    };
    // The two flags come last and default to false, so a row names them only when it needs them;
    // the launcher case has to spell out false for `alone` to reach `noLauncher`.
    const Case cases[] = {
        {"a wrong setting",
         [](const ExampleCopy& e) { edit(e, "<ReportStep>10<", "<ReportStep>-3<"); },
         {"run", "DOC"},
         "Report step must be a number above 0; it is “-3”."},
        {"a stepper that is not a number",
         [](const ExampleCopy& e) { edit(e, "<Start>1<", "<Start>abc<"); },
         {"run", "DOC"},
         "The Start of stepper 1 (/World/Pump/rate) “abc” is not a number."},
        {"an output onto the document",
         [](const ExampleCopy& e) {
             // The output file bears the document's own name, which is what makes this row a
             // refusal; its port is not the one the next case uses to be refused.
             edit(e, "</Simulation>", outputRow("/World/Pump/flow", "pump.sorvane"));
         },
         {"run", "DOC"},
         "Output row 1 writes to the simulation document itself."},
        {"an output the engine refuses",
         [](const ExampleCopy& e) {
             edit(e, "</Simulation>", outputRow("/World/Pump/nowhere", "out.txt"));
         },
         {"run", "DOC"},
         "an output row names /World/Pump/nowhere, which is not a port of the model"},
        {"no engine",
         [](const ExampleCopy&) {},
         {"run", "DOC"},
         "Couldn't find Tarnel beside sorvane-batch.",
         true},
        {"no launcher",
         [](const ExampleCopy&) {},
         {"run", "--processes", "2", "DOC"},
         "Couldn't find the launcher \"mpirun\" on PATH.",
         false,
         true},
        {"nothing to resume",
         [](const ExampleCopy&) {},
         {"run", "--resume", "DOC"},
         "there is no stopped run of it to resume"},
        {"no earlier run",
         [](const ExampleCopy&) {},
         {"export", "DOC", "--csv", "-"},
         "run the document first"},
        {"a stale run",
         [](const ExampleCopy& e) {
             // The run has to succeed first, so that results exist; changing the report step from
             // 10 to 5 afterwards leaves them belonging to an older text of the document.
             ASSERT_EQ(runBatch({"run", e.path("pump.sorvane")}).exitCode, 0);
             edit(e, "<ReportStep>10<", "<ReportStep>5<");
         },
         {"export", "DOC", "--csv", "-"},
         "run the document again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for every case keeps the edits and runs of one case from reaching the next.
        ExampleCopy examples;
        const QString document = examples.path("pump.sorvane");
        c.prepare(examples);
        QStringList arguments = c.command;
        // This replaces DOC anywhere within an argument, so no other argument in the table may
        // contain those letters.
        arguments.replaceInStrings(QStringLiteral("DOC"), document);
        // This empty folder serves two purposes: a place where the copied program has no
        // neighbours, and a PATH on which no launcher can be found.
        QTemporaryDir alone;
        QString program = test::batchProgram();
        if (c.alone) {
            program = alone.filePath("sorvane-batch");
            ASSERT_TRUE(QFile::copy(test::batchProgram(), program));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child's environment changes. The program is started by its path, so it is still
        // found with this PATH.
        if (c.noLauncher)
            environment.insert("PATH", alone.path());
        const BatchRun run = runBatch(arguments, program, environment);
        // A run that could not start or timed out keeps the exit code -1, so it fails here too.
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Empty parts are skipped so that the final newline does not count as a line. This must be
        // an assertion, since the checks below read lines[0].
        ASSERT_EQ(lines.size(), 1) << describe(run);
        EXPECT_TRUE(lines[0].startsWith("sorvane-batch: " + document + ": ")) << describe(run);
        // Counting the bare file name, which the full path in the prefix holds once, also catches
        // a message that repeats the document without its folder.
        EXPECT_EQ(lines[0].count(QFileInfo(document).fileName()), 1) << describe(run);
        EXPECT_TRUE(lines[0].contains(c.says)) << describe(run);
    }
}

} // namespace
} // namespace sorvane
