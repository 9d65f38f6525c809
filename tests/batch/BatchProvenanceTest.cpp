// Every run keeps what it was made from: sorvane-batch shows it, exports carry it on request,
// export refuses a last run made from anything else, and a run that did not finish is resumed.
#include "BatchTestSupport.h"

#include "common/FileDigest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::ExampleCopy;
using test::runBatch;

// Most tests here compare what the program records about a run with digests worked out from the
// input files themselves. insectDocument prepares a document with more kinds of input,
// provenanceOfRun runs one and takes the record out of the JSON output, and bytesOf reads the
// files to compare. The export tests make a run first and then export from it, in one case after
// changing an input. The resume test compares whole result files of a run that was killed and one
// that was not. bytesOf gives an empty array for a file it cannot open, just as for an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The insect example with an initialization as well as its stepper; its model reads a weather
// file.
QString insectDocument(const ExampleCopy& examples) {
    // If the example's closing tags were laid out differently, the replacement would change
    // nothing and raise no error. The case that edits the initialization's value would then fail
    // at its check that the text is there.
    QByteArray text = bytesOf(examples.path("insect.sorvane"));
    text.replace("</Steppers>\n</Simulation>",
                 "</Steppers>\n  <Initialization>\n    <PortPath>/World/Population/Laying/eggs"
                 "</PortPath>\n    <Coordinates>{ 0, 0 }</Coordinates>\n    <Value>100</Value>\n"
                 "  </Initialization>\n</Simulation>");
    // The document gets a new name in the examples' folder, beside the model and the weather file,
    // and insect.sorvane stays as it was.
    return examples.write("insect-init.sorvane", text);
}

// The whole standard output is parsed, so with --json it must hold nothing but the JSON. Output
// that does not parse gives an empty object, and a failed run is reported without ending the
// caller's test.
QJsonObject provenanceOfRun(const QString& document) {
    const BatchRun run = runBatch({"run", "--json", document});
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    return QJsonDocument::fromJson(run.out.toUtf8()).object().value("provenance").toObject();
}

TEST(BatchProvenance, RunJsonSaysWhatTheRunWasMadeFrom) {
    ExampleCopy examples;
    const QString document = insectDocument(examples);
    const QJsonObject provenance = provenanceOfRun(document);
    ASSERT_FALSE(provenance.isEmpty());
    EXPECT_EQ(provenance["documentSha256"].toString(), bytesSha256(bytesOf(document)));
    EXPECT_EQ(provenance["modelSha256"].toString(),
              bytesSha256(bytesOf(examples.path("insect-model.xml"))));
    EXPECT_EQ(provenance["documentPath"].toString(), QFileInfo(document).absoluteFilePath());
    EXPECT_FALSE(provenance["engineVersion"].toString().isEmpty());
    EXPECT_FALSE(provenance["engineCommit"].toString().isEmpty());
    EXPECT_GE(provenance["threads"].toInt(), 1);
    EXPECT_EQ(provenance["processes"].toInt(), 1);
    // The stepper goes from 0 to 4 by 1, which is five runs, and each is 200 days long. With 24
    // steps per day and a report step of 24 there is one row a day, so 1000 rows.
    EXPECT_EQ(provenance["rows"].toInt(), 5 * 200);
    EXPECT_EQ(provenance["status"].toString(), "finished");
    // The default of -1 tells a missing field from a recorded 0. The seconds below are read the
    // same way.
    EXPECT_EQ(provenance["exitStatus"].toInt(-1), 0);
    EXPECT_GE(provenance["seconds"].toDouble(-1), 0.0);
    const QDateTime started =
        QDateTime::fromString(provenance["startedUtc"].toString(), Qt::ISODate);
    const QDateTime ended = QDateTime::fromString(provenance["endedUtc"].toString(), Qt::ISODate);
    ASSERT_TRUE(started.isValid() && ended.isValid());
    // Equal times are accepted, as a short run may start and end within the same second.
    EXPECT_LE(started, ended);
    // The limit of 600 seconds is wide enough for a slow machine but finds a wrong time zone: a
    // start recorded one hour early would be about 3600 seconds away.
    EXPECT_LT(started.secsTo(QDateTime::currentDateTimeUtc()), 600);
    // Every value at the top is a text or a number, but the data files' list.
    for (auto field = provenance.begin(); field != provenance.end(); ++field)
        EXPECT_TRUE(field.value().isString() || field.value().isDouble() ||
                    field.key() == "dataFiles")
            << field.key().toStdString();
}

TEST(BatchProvenance, AnMpiJobsRecordNamesItsProcessesAndLauncher) {
    ExampleCopy examples;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Open MPI refuses to start as root unless both of these variables are set. The oversubscribe
    // setting lets two processes start on a machine with a single slot.
    environment.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
    environment.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    environment.insert("OMPI_MCA_rmaps_base_oversubscribe", "1");
    // In a build with AddressSanitizer, leaks reported at exit would turn the exit code of a good
    // run into a failure.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    const BatchRun job =
        runBatch({"run", "--json", "--processes", "2", examples.path("crop-sweep.sorvane")},
                 test::batchProgram(), environment);
    ASSERT_EQ(job.exitCode, 0) << describe(job);
    const QJsonObject provenance =
        QJsonDocument::fromJson(job.out.toUtf8()).object().value("provenance").toObject();
    EXPECT_EQ(provenance["processes"].toInt(), 2) << describe(job);
    EXPECT_TRUE(provenance["launchCommand"].toString().contains("mpirun")) << describe(job);
    EXPECT_TRUE(provenance["launchCommand"].toString().contains("-np 2")) << describe(job);
    EXPECT_EQ(provenance["status"].toString(), "finished");
}

TEST(BatchProvenance, TheDataFilesDigestsFollowTheirBytes) {
    ExampleCopy examples;
    const QString document = insectDocument(examples);
    const QString weather = examples.path("insect-weather.txt");
    // Finds the weather file by its absolute path in the list. An unlisted file gives an empty
    // string, which cannot equal the digest expected below.
    const auto weatherDigest = [&](const QJsonObject& provenance) {
        for (const QJsonValue& file : provenance["dataFiles"].toArray())
            if (file["path"].toString() == QFileInfo(weather).absoluteFilePath())
                return file["sha256"].toString();
        return QString();
    };
    const QString before = weatherDigest(provenanceOfRun(document));
    EXPECT_EQ(before, bytesSha256(bytesOf(weather)));
    QByteArray text = bytesOf(weather);
    // A space before each newline changes the bytes but none of the values in the file, so the
    // digest has to follow the bytes and not what the file means.
    examples.write("insect-weather.txt", text.replace("\n", " \n"));
    const QString after = weatherDigest(provenanceOfRun(document));
    EXPECT_EQ(after, bytesSha256(bytesOf(weather)));
    EXPECT_NE(after, before);
}

TEST(BatchProvenance, ExportCarriesTheRecordOnlyWhenAsked) {
    ExampleCopy examples;
    const QString document = insectDocument(examples);
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    const QString plain = examples.path("plain.csv");
    const QString marked = examples.path("marked.csv");
    ASSERT_EQ(runBatch({"export", document, "--csv", plain}).exitCode, 0);
    const BatchRun run = runBatch({"export", document, "--csv", marked, "--provenance"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const QByteArray withComment = bytesOf(marked);
    EXPECT_FALSE(bytesOf(plain).startsWith('#'));
    // The column names start with /World at the beginning of a line. If that is not found, indexOf
    // gives -1 and the sum is 0, which the next line turns down.
    const qsizetype firstRow = withComment.indexOf("\n/World") + 1;
    ASSERT_GT(firstRow, 0);
    // The CSV after the comment is the plain export, byte for byte.
    EXPECT_TRUE(withComment.mid(firstRow) == bytesOf(plain));
    const QByteArray comment = withComment.left(firstRow);
    // The comment ends with a newline, so the last piece of the split is empty and has to be let
    // through.
    for (const QByteArray& line : comment.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("# ")) << line.toStdString();
    EXPECT_TRUE(comment.contains("# documentSha256: " + bytesSha256(bytesOf(document)).toLatin1()));
    EXPECT_TRUE(comment.contains("# engineVersion: "));
    EXPECT_TRUE(comment.contains("# dataFile: "));
}

TEST(BatchProvenance, ALastRunMadeFromOtherInputsIsRefusedNamingTheChange) {
    struct Change {
        const char* name;
        const char* file; // the document unless named
        QByteArray from;
        QByteArray to;
        QString said; // empty: still accepted
    };
    // Where from is empty the file is written again unchanged, so a newer file time alone must not
    // lead to a refusal. Writing 4 as 4.0 changes the document's bytes but not its value and is
    // accepted too, while for the model and the weather file a mere space is enough to refuse.
    const Change changes[] = {
        {"report step", nullptr, "<ReportStep>24<", "<ReportStep>12<",
         "the report step is 12 now, the last run used 24"},
        {"run length", nullptr, "<RunLength>200<", "<RunLength>100<",
         "the run length is 100 now, the last run used 200"},
        {"steps per day", nullptr, "<StepsPerDay>24<", "<StepsPerDay>48<",
         "the steps per day is 48 now, the last run used 24"},
        {"start day", nullptr, "<StartDay>2001-04-01", "<StartDay>2001-05-01",
         "the start day is 2001-05-01 00:00:00 +0000 now, the last run used 2001-04-01 00:00:00 "
         "+0000"},
        {"stepper start", nullptr, "<Start>0<", "<Start>1<",
         "the start of the stepper /World/Population/mortalityPercent is 1 now, the last run "
         "used 0"},
        {"stepper step", nullptr, "<Step>1<", "<Step>2<",
         "the step of the stepper /World/Population/mortalityPercent is 2 now"},
        {"stepper stop", nullptr, "<Stop>4<", "<Stop>3<",
         "the stop of the stepper /World/Population/mortalityPercent is 3 now"},
        {"initialization value", nullptr, "<Value>100<", "<Value>50<",
         "the value of the initialization of /World/Population/Laying/eggs is 50 now, the last "
         "run used 100"},
        {"the model", "insect-model.xml", "</", " </", "the model document "},
        {"the weather file", "insect-weather.txt", "\n", " \n", "the data file "},
        {"the same number written otherwise", nullptr, "<Stop>4<", "<Stop>4.0<", {}},
        {"nothing", nullptr, "", "", {}},
    };
    ExampleCopy examples;
    const QString document = insectDocument(examples);
    // One run serves all the cases; each changes a single input, exports and puts the input back.
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    const QString csv = examples.path("out.csv");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QString file = change.file ? examples.path(change.file) : document;
        const QByteArray original = bytesOf(file);
        QByteArray changed = original;
        if (!change.from.isEmpty()) {
            // Without this check, a pattern that no longer occurs would leave the file unchanged
            // and the case would test nothing.
            ASSERT_TRUE(changed.contains(change.from));
            // Replaces the first occurrence and no other, so one value changes even if the same
            // text stands in several places.
            changed.replace(changed.indexOf(change.from), change.from.size(), change.to);
        }
        examples.write(QFileInfo(file).fileName(), changed);
        QFile::remove(csv);
        const BatchRun run = runBatch({"export", document, "--csv", csv});
        if (change.said.isEmpty()) {
            EXPECT_EQ(run.exitCode, 0) << describe(run);
        } else {
            EXPECT_EQ(run.exitCode, 1) << describe(run);
            EXPECT_TRUE(run.err.contains(change.said)) << describe(run);
            EXPECT_TRUE(run.err.contains("run the document again")) << describe(run);
            EXPECT_FALSE(QFile::exists(csv));
        }
        // If the change stayed, the next case would meet two differences and could be told about
        // the wrong one.
        examples.write(QFileInfo(file).fileName(), original);
    }
}

TEST(BatchResume, NothingToResumeIsSaid) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"run", "--resume", examples.path("pump.sorvane")});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("there is no stopped run of it to resume")) << describe(run);
}

TEST(BatchResume, AKilledRunGoesOnToTheBytesOfARunNeverStopped) {
    ExampleCopy examples;
    QByteArray text = bytesOf(examples.path("pump.sorvane"));
    // The longer stepper and run length keep the run going well past the point where it is killed.
    // Had a pattern not matched, the short run would never report run 20 and the check on the
    // output would fail.
    text.replace("<Stop>3</Stop>", "<Stop>80</Stop>").replace("<RunLength>30<", "<RunLength>400<");
    const QString document = examples.write("long.sorvane", text);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The uninterrupted, the killed and the resumed run all get this same environment, so their
    // results are compared under equal settings.
    environment.insert("TARNEL_THREADS", "1");
    environment.insert("TARNEL_CHECKPOINT_INTERVAL_MS", "0");
    ASSERT_EQ(runBatch({"run", document}, test::batchProgram(), environment).exitCode, 0);
    // These bytes must be read now, as later runs of the document take over the place of its last
    // run.
    const QByteArray whole = bytesOf(test::lastRunResultsPath(document));
    ASSERT_FALSE(whole.isEmpty());

    // The batch tool itself is killed; its engine is stopped as its parent goes.
    QProcess batch;
    batch.setProcessEnvironment(environment);
    batch.start(test::batchProgram(), {"run", document});
    QByteArray out;
    // Output may arrive in pieces that cut the progress line in two, so it is gathered and
    // searched as a whole. The loop also ends after ten seconds of silence or when the program
    // exits, and the check below then prints what came.
    while (!out.contains("Run 20 of") && batch.waitForReadyRead(10000))
        out += batch.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Run 20 of")) << out.toStdString();
    ::kill(pid_t(batch.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the tool has no chance to tidy up. Waiting here makes sure it
    // has gone before the run is resumed.
    batch.waitForFinished();
    // The engine stops at its next step.
    QThread::msleep(300);

    const BatchRun resumed =
        runBatch({"run", "--resume", document}, test::batchProgram(), environment);
    ASSERT_EQ(resumed.exitCode, 0) << describe(resumed);
    EXPECT_TRUE(resumed.out.contains("Resumed at run ")) << describe(resumed);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both result files in full.
    EXPECT_TRUE(bytesOf(test::lastRunResultsPath(document)) == whole);
    // Finished, the run is the document's last and nothing is left to resume.
    const BatchRun again = runBatch({"run", "--resume", document});
    EXPECT_EQ(again.exitCode, 1) << describe(again);
}

} // namespace
} // namespace sorvane
