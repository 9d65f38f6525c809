// A sweep stopped or killed at any point goes on, when asked to resume, from its last whole run,
// and the files it finishes with are byte for byte those of a sweep never stopped; a resume with
// nothing to go on with, from other inputs, or from damaged files is refused or cut back.
#include "EngineTestSupport.h"
#include "ResumeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace sorvane::test {
namespace {

// The fixed seed gives a sweep that was stopped the same draws as the whole one it is compared
// with. Naming a data file adds a component that reads its second column, so the calls with and
// without one also serve as two different models.
ModelText noisyModel(const QString& dataFile = {}) {
    ModelText model;
    model
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("r"), QStringLiteral("Noise"), {},
                   {recorded(QStringLiteral("u"))},
                   {{QStringLiteral("distribution"), QStringLiteral("uniform")},
                    {QStringLiteral("seed"), QStringLiteral("7")}})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
                   {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("x"), QString()}},
                   {recorded(QStringLiteral("mix"), {{QStringLiteral("expression"), "a * x"}})})
        .wire(QStringLiteral("e.x"), QStringLiteral("r.u"));
    if (!dataFile.isEmpty())
        model.component(QStringLiteral("QXFILE"), QStringLiteral("f"), QStringLiteral("Table"), {},
                        {recorded(QStringLiteral("level"), {{QStringLiteral("column"), "2"}})},
                        {{QStringLiteral("path"), dataFile}});
    return model;
}

// A line for every day of the sweep's runs, the last one's value `last`.
QString tableText(int last) {
    // Texts made with 3 and with 4 differ in their final digit alone and have the same length, so
    // the size of the file does not give the change away.
    QString text;
    for (int day = 1; day < 401; ++day)
        text += QStringLiteral("%1 %2\n").arg(day).arg(day % 7);
    return text + QStringLiteral("401 %1\n").arg(last);
}

// 250 days of four steps with a row each step are 1000 rows a run, which gives every run some
// length to be interrupted in. The tests count on the 60 runs: their stopping points must lie
// below that number, and one of them expects it in the output.
SimulationText sweep(const QString& runs = QStringLiteral("60")) {
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    sim.runLength = QStringLiteral("250");
    sim.stepsPerDay = QStringLiteral("4");
    sim.reportStep = QStringLiteral("1");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", runs);
    sim.output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
    return sim;
}

// Each case stops the sweep one or more times, resumes it to the end and compares both files with
// those of a sweep left alone. SIGTERM lets the engine act on the request, while SIGKILL cannot be
// caught, so what is on disk at that moment must do.
TEST(Resume, AStoppedOrKilledSweepGoesOnToTheSameBytes) {
    struct Case {
        const char* name;
        int signal;
        const char* threads;
        int interruptions;
    };
    const Case cases[] = {
        {"SIGTERM, one thread", SIGTERM, "1", 1},
        {"SIGKILL, one thread", SIGKILL, "1", 2},
        {"SIGKILL, many threads", SIGKILL, "6", 3},
        {"SIGTERM, many threads", SIGTERM, "6", 1},
    };
    EngineScratch scratch;
    const QString document = writeDocuments(scratch, noisyModel().xml(), sweep().xml());
    // One reference serves all cases, whatever their number of threads, since that number must not
    // show in the files.
    const Files whole = runWhole(scratch, document, {QStringLiteral("TARNEL_THREADS=3")});
    ASSERT_FALSE(whole.results.isEmpty());
    auto* random = QRandomGenerator::global();
    for (const Case& c : cases) {
        // The stopping points differ each time the test runs. The seed is put in the trace, so
        // that the points of a failure can be drawn again.
        const quint32 seed = random->generate();
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        QRandomGenerator points(seed);
        // A directory for each case, so that none finds the files another one left.
        const QString tmp = freshTemporaryDirectory(scratch, QString::fromLatin1(c.name));
        const QStringList environment{QStringLiteral("TMPDIR=") + tmp,
                                      QStringLiteral("TARNEL_THREADS=") +
                                          QString::fromLatin1(c.threads),
                                      QStringLiteral("TARNEL_CHECKPOINT_INTERVAL_MS=0")};
        // Differs from the first start only in asking to resume; the directory and the threads
        // stay the same.
        QStringList resume = environment;
        resume << QStringLiteral("TARNEL_RESUME=1");
        int lastAt = 0;
        for (int i = 0; i < c.interruptions; ++i) {
            // Each point lies at least 3 runs past the last, so a resumed sweep has something to
            // do before it is stopped again. With three interruptions bounded(15) gives 0 to 14,
            // so a point moves on by 3 to 17 and the last is at most 51; with two it is at most 48
            // and with one at most 47, all short of the 60 runs.
            const int at = lastAt + 3 + int(points.bounded(45 / c.interruptions));
            // The first start must not ask to resume, as there is nothing to go on from yet. The
            // later ones do, so it is a resumed sweep that is interrupted again.
            const Interrupted stopped = interruptAtRun(tarnelProgram(), {document},
                                                       i == 0 ? environment : resume, at, c.signal);
            ASSERT_TRUE(stopped.interrupted) << stopped.out.toStdString();
            // The results must not stand under their final name while the sweep is unfinished,
            // where they could be taken for whole ones.
            EXPECT_FALSE(QFile::exists(resultsFileUnder(tmp)));
            lastAt = at;
        }
        const TarnelRun resumed = runTarnel({document}, resume);
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
        // The newline before the word makes sure that it begins a line of its own.
        EXPECT_TRUE(resumed.out.contains(QStringLiteral("\nResumed ")))
            << resumed.out.toStdString();
        EXPECT_TRUE(fileBytes(resultsFileUnder(tmp)) == whole.results);
        EXPECT_TRUE(fileBytes(scratch.path(QStringLiteral("mix.txt"))) == whole.output);
        // Nothing of the stopped run is left once the sweep is whole.
        const QStringList left =
            QDir(QFileInfo(resultsFileUnder(tmp)).path()).entryList(QDir::Files, QDir::Name);
        // The whole list is compared, so a journal or partial file left behind fails the test, as
        // does any new file the engine comes to keep here.
        EXPECT_EQ(left,
                  (QStringList{QStringLiteral("Tarnel.txt"), QStringLiteral("run-document.sorvane"),
                               QStringLiteral("run.json")}));
        const QJsonObject manifest =
            QJsonDocument::fromJson(
                fileBytes(QFileInfo(resultsFileUnder(tmp)).path() + QStringLiteral("/run.json")))
                .object();
        EXPECT_EQ(manifest.value(QStringLiteral("status")).toString(), QStringLiteral("finished"));
        // The runs before the last stopping point were complete, so the final resume may not begin
        // earlier than that.
        EXPECT_GE(manifest.value(QStringLiteral("resumedAtRun")).toInt(), lastAt);
    }
}

TEST(Resume, SaysHowFarTheStoppedRunHadCome) {
    EngineScratch scratch;
    const QString document = writeDocuments(scratch, noisyModel().xml(), sweep().xml());
    const QString tmp = freshTemporaryDirectory(scratch, QStringLiteral("tmp"));
    const QStringList environment{QStringLiteral("TMPDIR=") + tmp,
                                  QStringLiteral("TARNEL_THREADS=1"),
                                  QStringLiteral("TARNEL_CHECKPOINT_INTERVAL_MS=0")};
    ASSERT_TRUE(interruptAtRun(tarnelProgram(), {document}, environment, 12, SIGTERM).interrupted);
    const TarnelRun resumed = runTarnel({document}, environment + QStringList{"TARNEL_RESUME=1"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    // Every run announced before the stop was whole; the stop came before the sweep's end.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^Resumed at run (\\d+) of 60$"),
                           QRegularExpression::MultilineOption)
            .match(resumed.out);
    ASSERT_TRUE(said.hasMatch()) << resumed.out.toStdString();
    EXPECT_GE(said.captured(1).toInt(), 12);
    EXPECT_LT(said.captured(1).toInt(), 60);
}

TEST(Resume, RefusesWhatCannotBeResumed) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("table.txt"), tableText(3));
    const QString document =
        writeDocuments(scratch, noisyModel(QStringLiteral("table.txt")).xml(), sweep().xml());
    const QString tmp = freshTemporaryDirectory(scratch, QStringLiteral("tmp"));
    const QStringList environment{QStringLiteral("TMPDIR=") + tmp,
                                  QStringLiteral("TARNEL_THREADS=1"),
                                  QStringLiteral("TARNEL_CHECKPOINT_INTERVAL_MS=0")};
    const QStringList resume = environment + QStringList{QStringLiteral("TARNEL_RESUME=1")};

    // Nothing stopped yet.
    TarnelRun run = runTarnel({document}, resume);
    // The directory is fresh, so the refusal rests on finding no stopped run and not on any change
    // to the inputs.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("there is nothing to resume in")))
        << run.err.toStdString();

    // An input to overwrite once the sweep is stopped: the file, its new text, and the words by
    // which the refusal must name it.
    struct Change {
        const char* name;
        QString file;
        QString text;
        QString named;
    };
    // The table changes in its last digit, the model loses the component that reads the table, and
    // the simulation document asks for 61 runs in place of 60.
    const Change changes[] = {
        {"data file", QStringLiteral("table.txt"), tableText(4),
         QStringLiteral("the data file %1 changed").arg(scratch.path(QStringLiteral("table.txt")))},
        {"model", QStringLiteral("model.xml"), noisyModel().xml(),
         QStringLiteral("the model document %1 changed")
             .arg(scratch.path(QStringLiteral("model.xml")))},
        {"document", QStringLiteral("run.sorvane"), sweep(QStringLiteral("61")).xml(),
         QStringLiteral("the simulation document %1 changed")
             .arg(scratch.path(QStringLiteral("run.sorvane")))},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Puts back all three inputs, since the round before left one of them changed. The start
        // that follows does not ask to resume, so it begins a new sweep in the same directory.
        writeDocuments(scratch, noisyModel(QStringLiteral("table.txt")).xml(), sweep().xml());
        scratch.write(QStringLiteral("table.txt"), tableText(3));
        ASSERT_TRUE(
            interruptAtRun(tarnelProgram(), {document}, environment, 5, SIGKILL).interrupted);
        // Written between the stop and the resume, so the stopped run was made from the old text
        // and the resume meets the new one.
        scratch.write(change.file, change.text);
        run = runTarnel({document}, resume);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(change.named)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("run the document again")));
        // Refused, the stopped run is still there to resume once the inputs are back.
        EXPECT_TRUE(QFile::exists(QFileInfo(resultsFileUnder(tmp)).path() +
                                  QStringLiteral("/Tarnel.journal")));
    }
}

// Damages the partial results of a killed sweep in several ways. The resume must say so, keep no
// more than the whole runs before the damage, and still end with the bytes of an undisturbed
// sweep.
TEST(Resume, ADamagedPartialFileIsCutBackToItsLastWholeRun) {
    EngineScratch scratch;
    const QString document = writeDocuments(scratch, noisyModel().xml(), sweep().xml());
    const Files whole = runWhole(scratch, document, {QStringLiteral("TARNEL_THREADS=2")});
    struct Damage {
        const char* name;
        // Changes the bytes in place; the test writes them back over the partial file afterwards.
        std::function<void(QByteArray&)> apply;
    };
    const Damage damages[] = {
        {"cut mid-line", [](QByteArray& bytes) { bytes.chop(bytes.size() / 3 + 7); }},
        {"a line garbled", [](QByteArray& bytes) { bytes[bytes.size() / 2] = 'x'; }},
        {"a line lost",
         [](QByteArray& bytes) {
             // Finds the first line that starts after the middle and takes it out with its
             // newline, so every line left is still well formed. In "aa\nbb\ncc\n" the search
             // starts at 4, `at` becomes 6, and the three bytes of "cc\n" go.
             const qsizetype at = bytes.indexOf('\n', bytes.size() / 2) + 1;
             bytes.remove(at, bytes.indexOf('\n', at) + 1 - at);
         }},
        {"emptied", [](QByteArray& bytes) { bytes.clear(); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const QString tmp = freshTemporaryDirectory(scratch, QString::fromLatin1(damage.name));
        const QStringList environment{QStringLiteral("TMPDIR=") + tmp,
                                      QStringLiteral("TARNEL_THREADS=2"),
                                      QStringLiteral("TARNEL_CHECKPOINT_INTERVAL_MS=0")};
        // Stopping as late as run 40 leaves many runs in the file, so that damage near the middle
        // has whole runs before it.
        ASSERT_TRUE(
            interruptAtRun(tarnelProgram(), {document}, environment, 40, SIGKILL).interrupted);
        const QString partial =
            QFileInfo(resultsFileUnder(tmp)).path() + QStringLiteral("/Tarnel.txt.partial");
        QByteArray bytes = fileBytes(partial);
        // An empty file could not be damaged, and the change at bytes.size() / 2 would reach past
        // its end.
        ASSERT_FALSE(bytes.isEmpty());
        damage.apply(bytes);
        QFile file(partial);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the engine starts, so that the damaged bytes are on disk and not still in
        // the buffer of QFile.
        file.close();
        const TarnelRun resumed =
            runTarnel({document}, environment + QStringList{QStringLiteral("TARNEL_RESUME=1")});
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
        // Damage is told as a note and is no error: the exit code stays 0, and the runs cut off
        // are done again.
        EXPECT_TRUE(resumed.err.contains(QStringLiteral("Tarnel: note: the partial results")))
            << resumed.err.toStdString();
        EXPECT_TRUE(fileBytes(resultsFileUnder(tmp)) == whole.results);
        // Only the partial results were damaged, yet the output file must be right too: going back
        // to an earlier run must neither repeat nor lose lines in it.
        EXPECT_TRUE(fileBytes(scratch.path(QStringLiteral("mix.txt"))) == whole.output);
    }
}

} // namespace
} // namespace sorvane::test
