// The batch commands run as a user runs them: the built sorvane-batch beside the built engine,
// on copies of the example documents.
#include "BatchTestSupport.h"

#include "common/NumberText.h"
#include "common/PrivateDirectory.h"
#include "document/SimulationFile.h"
#include "results/ResultsFileReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace sorvane {
namespace {

using test::BatchRun;
using test::csvLines;
using test::describe;
using test::engineResults;
using test::ExampleCopy;
using test::runBatch;

// Text that is no number fails the test at once but still returns, as NaN. NaN equals nothing,
// itself included, so an equality check on the result fails too instead of passing by chance.
float number(const QString& text) {
    const auto value = parseWholeFloat(text);
    EXPECT_TRUE(value.has_value()) << text.toStdString();
    return value.value_or(std::nanf(""));
}

// Empty parts are dropped, so the line feed at the end of the output adds no entry. Blank lines
// are therefore invisible to the tests that compare or count lines.
QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The outcome of the removal is ignored, since a file that was never there serves the callers just
// as well.
void removeResultsFile(const QString& document) {
    QFile::remove(test::lastRunResultsPath(document));
}

// ---- tree ----

TEST(BatchTree, PrintsTheOutlineWithPortPaths) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"tree", examples.path("pump.sorvane")});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The whole output is compared, so an extra line, a changed indent or another order of ports
    // fails here. Each level indents by two spaces, and only the ports carry a path.
    EXPECT_EQ(lines(run.out), QStringList({
                                  "Pump (QXEXPRESSION)",
                                  "  inputs",
                                  "    rate (QXINPUT) /World/Pump/rate",
                                  "  outputs",
                                  "    flow (QXOUTPUT) /World/Pump/flow",
                                  "    pressure (QXOUTPUT) /World/Pump/pressure",
                                  "    power (QXOUTPUT) /World/Pump/power",
                              }));
}

TEST(BatchTree, NestedLevelsIndentAndNameTheirPortsThroughTheLevel) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"tree", examples.path("plant.sorvane")});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const QStringList shown = lines(run.out);
    EXPECT_TRUE(shown.contains("Plant (QXLEVEL)"));
    EXPECT_TRUE(shown.contains("  Pump (QXEXPRESSION)"));
    EXPECT_TRUE(shown.contains("      flow (QXOUTPUT) /World/Plant/Pump/flow"));
    // A level lists its components before its own two groups.
    const qsizetype plant = shown.indexOf("Plant (QXLEVEL)");
    const qsizetype pump = shown.indexOf("  Pump (QXEXPRESSION)");
    // Searching a list of strings matches whole lines, so the two leading spaces matter: they pick
    // out Plant's own group, while the groups of the nested Pump stand at four spaces. Starting
    // from Plant's line keeps the search within its outline.
    const qsizetype ownInputs = shown.indexOf("  inputs", plant);
    EXPECT_LT(plant, pump);
    EXPECT_LT(pump, ownInputs);
}

TEST(BatchTree, AModelDocumentGivesTheSameTreeAsTheSimulationNamingIt) {
    ExampleCopy examples;
    const BatchRun fromSimulation = runBatch({"tree", examples.path("plant.sorvane")});
    const BatchRun fromModel = runBatch({"tree", examples.path("plant-model.xml")});
    ASSERT_EQ(fromModel.exitCode, 0) << describe(fromModel);
    // The tree comes from the model alone, so no setting of the simulation may show up in it: the
    // two outputs have to agree to the byte.
    EXPECT_EQ(fromModel.out, fromSimulation.out);
}

TEST(BatchTree, JsonHoldsTheSameNodes) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"tree", "--json", examples.path("pump.sorvane")});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8(), &parseError);
    // All of standard output is parsed as one document, so a stray message before or after the
    // JSON would show up as a parse error.
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonArray nodes = json.object()["nodes"].toArray();
    ASSERT_EQ(nodes.size(), 1);
    const QJsonObject pump = nodes[0].toObject();
    EXPECT_EQ(pump["name"].toString(), "Pump");
    EXPECT_EQ(pump["class"].toString(), "QXEXPRESSION");
    const QJsonArray groups = pump["children"].toArray();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].toObject()["name"].toString(), "inputs");
    // The two groups are no objects of the model. Their class key is left out altogether, not
    // written as an empty string, and a reader can tell groups from components by that.
    EXPECT_FALSE(groups[0].toObject().contains("class"));
    const QJsonArray outputs = groups[1].toObject()["children"].toArray();
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(outputs[0].toObject()["portPath"].toString(), "/World/Pump/flow");
    EXPECT_EQ(outputs[2].toObject()["name"].toString(), "power");
}

// ---- run ----

TEST(BatchRunCommand, StreamsTheEngineOutputThenSummarises) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"run", examples.path("pump.sorvane")});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The three positions are compared to prove the order engine output, closing line, summary. A
    // missing text gives -1, so the check that the first is at least 0 makes the later comparisons
    // fail as well when one of the others is absent.
    const qsizetype engine = run.out.indexOf("Run 1 of 3");
    // The closing line, as the window's status ends.
    const qsizetype closing = run.out.indexOf(
        QRegularExpression(QStringLiteral("\nFinished in \\d+\\.\\d s: 90 rows, 2 outputs\n")));
    const qsizetype summary = run.out.indexOf("nRowsOfData: 90");
    EXPECT_GE(engine, 0) << describe(run);
    EXPECT_GT(closing, engine) << describe(run);
    EXPECT_GT(summary, closing);
    // The engine's output is passed on as it arrives and must not be printed a second time with
    // the summary.
    EXPECT_EQ(run.out.count("Run 1 of 3"), 1);
    // The stride is the number of rows for which a variable keeps its value. The last stepper,
    // day, changes on each row and has stride 1; rate waits for the 30 days to pass and has stride
    // 30. The 3 rates times 30 days make the 90 rows.
    EXPECT_TRUE(
        run.out.contains("  /World/Pump/rate: start 1, step 1, stop 3, stride 30, values 3"))
        << describe(run);
    EXPECT_TRUE(run.out.contains("  day: start 1, step 1, stop 30, stride 1, values 30"));
    EXPECT_TRUE(run.out.contains("  World/Pump/flow: label flow, color #ff0000, maximum "));
}

// The figures of the summary, worked out again from the engine's results file alone.
TEST(BatchRunCommand, JsonSummaryMatchesTheEnginesResultsFile) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"run", "--json", examples.path("crop-sweep.sorvane")});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    QJsonParseError parseError;
    // Standard output holds the JSON alone; the engine's output went to standard error.
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8(), &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << describe(run);
    EXPECT_TRUE(run.err.contains("Run 1 of")) << describe(run);
    EXPECT_TRUE(run.err.contains("Finished in ")) << describe(run);

    // The first entry is the header and the others are the rows of data, which is why the loops
    // below start at 1 and the row count is the size less one.
    const std::vector<QStringList> file = engineResults(examples.path("crop-sweep.sorvane"));
    ASSERT_GT(file.size(), 1u);
    const QStringList header = file[0];
    const QJsonArray independent = summary["independentVariables"].toArray();
    // The engine's file has one column in front of the independent variables that the summary does
    // not list. With 3 independent variables the dependent ones therefore begin at column 4.
    const qsizetype leading = independent.size() + 1;
    ASSERT_EQ(independent.size(), 3);
    EXPECT_EQ(summary["nRowsOfData"].toInteger(), static_cast<qint64>(file.size() - 1));

    for (qsizetype k = 0; k < independent.size(); ++k) {
        const QJsonObject variable = independent[k].toObject();
        const qsizetype column = k + 1;
        EXPECT_EQ(variable["name"].toString(), header[column]);
        // The set sorts the values and drops repeats. Its size is the number of distinct values,
        // its first element the start, and the gap between its first two elements the step. This
        // relies on the steppers counting upwards.
        std::set<float> values;
        qint64 stride = 0;
        for (size_t row = 1; row < file.size(); ++row) {
            values.insert(number(file[row][column]));
            // The stride is the number of rows before the column first differs from its first row.
            // Data begins at row 1, so a first change at row 31 means 30 equal rows and a stride
            // of 30. Once set, the stride is not touched again.
            if (stride == 0 && file[row][column] != file[1][column])
                stride = static_cast<qint64>(row - 1);
        }
        EXPECT_EQ(variable["values"].toInteger(), static_cast<qint64>(values.size()))
            << variable["name"].toString().toStdString();
        // JSON numbers are read as doubles, while the file's values are floats. Casting back to
        // float before comparing makes an exact comparison possible.
        EXPECT_EQ(static_cast<float>(variable["start"].toDouble()), *values.begin());
        // A variable with a single value never changes, so the file can show neither its stride
        // nor its step, and there is nothing to compare them with.
        if (values.size() > 1) {
            EXPECT_EQ(variable["stride"].toInteger(), stride);
            // The step is worked out here as a difference of two rounded floats, which can be off
            // in the last bits. That is why it is compared with a small tolerance, while the start
            // is compared exactly.
            EXPECT_FLOAT_EQ(static_cast<float>(variable["step"].toDouble()),
                            *std::next(values.begin()) - *values.begin());
        }
    }

    const QJsonArray dependent = summary["dependentVariables"].toArray();
    ASSERT_EQ(dependent.size(), header.size() - leading);
    for (qsizetype j = 0; j < dependent.size(); ++j) {
        const QJsonObject variable = dependent[j].toObject();
        EXPECT_EQ(variable["label"].toString(), header[leading + j]);
        // The label is the last part of the variable's path, and the engine's header holds just
        // that part.
        EXPECT_TRUE(variable["name"].toString().endsWith("/" + header[leading + j]));
        // Starting below any finite value keeps the result right for a column that holds nothing
        // but negative numbers, where starting from 0 would report 0.
        float maximum = -INFINITY;
        for (size_t row = 1; row < file.size(); ++row)
            maximum = std::max(maximum, number(file[row][leading + j]));
        EXPECT_EQ(static_cast<float>(variable["maximum"].toDouble()), maximum)
            << variable["name"].toString().toStdString();
    }
    EXPECT_EQ(dependent[0].toObject()["color"].toString(), "#ff0000");
    EXPECT_EQ(dependent[0].toObject()["rgb"].toArray(), QJsonArray({1, 0, 0}));
}

TEST(BatchRunCommand, AFailedEngineRunExitsNonZero) {
    ExampleCopy examples;
    QFile original(examples.path("pump.sorvane"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    // The stepper now points at a port the model lacks. The file is still a readable simulation
    // document, so the failure comes from the run itself and not from reading the document.
    text.replace("/World/Pump/rate", "/World/Pump/nothingHere");
    const QString broken = examples.write("broken.sorvane", text);
    const BatchRun run = runBatch({"run", broken});
    // A crash could pass for an ordinary failure in the exit code, so it is ruled out separately.
    EXPECT_FALSE(run.crashed);
    EXPECT_NE(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.err.contains("sorvane-batch: ")) << describe(run);
    // In the engine's words, with the closing line.
    EXPECT_TRUE(run.err.contains("nothingHere")) << describe(run);
    EXPECT_TRUE(run.out.contains("Failed after ")) << describe(run);
    EXPECT_FALSE(run.out.contains("nRowsOfData")) << describe(run);
    // One line of sentences naming the document once, without the alert or the log repeating
    // it; the launch itself is not reported.
    EXPECT_EQ(lines(run.err).size(), 1) << describe(run);
    EXPECT_TRUE(run.err.startsWith("sorvane-batch: " + broken + ": Failed after "))
        << describe(run);
    EXPECT_EQ(run.err.count(broken), 1) << describe(run);
    EXPECT_EQ(run.err.count("nothingHere"), 1) << describe(run);
    // A full stop followed by a colon would mean that a finished sentence had been put in front of
    // another message as if it were a prefix.
    EXPECT_FALSE(run.err.contains(".:")) << describe(run);
    EXPECT_FALSE(run.err.contains("Starting task.")) << describe(run);
    // A failed run leaves no results behind, so a later export cannot mistake them for those of a
    // good run.
    EXPECT_FALSE(QFile::exists(test::lastRunResultsPath(broken)));
}

// Two runs of different documents started at the same moment, with the same temporary
// directory, each export exactly their own rows.
TEST(BatchRunCommand, TwoRunsAtOnceEachExportTheirOwnRows) {
    ExampleCopy examples;
    const QString pumpCsv = examples.path("pump.csv");
    const QString cropCsv = examples.path("crop.csv");
    QProcess pump, crop;
    // Starting a process does not wait for it, so both are under way before the loop below waits
    // for the first. Waiting inside this loop would run them one after the other, and the test
    // would prove nothing.
    for (auto [process, document, csv] :
         {std::tuple{&pump, examples.path("pump.sorvane"), pumpCsv},
          std::tuple{&crop, examples.path("crop-sweep.sorvane"), cropCsv}}) {
        // Both get the environment of the test itself, and with it the same temporary directory,
        // where a clash between their files would show.
        process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process->start(test::batchProgram(), {"export", document, "--csv", csv, "--run"});
    }
    for (QProcess* process : {&pump, &crop}) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const std::vector<QStringList> pumpRows = csvLines(pumpCsv);
    const std::vector<QStringList> cropRows = csvLines(cropCsv);
    // One header line and 90 rows of data.
    ASSERT_EQ(pumpRows.size(), 91u);
    // Power is absent although the tree lists it as an output of the pump: the run of this
    // document reports 2 outputs, and the export holds those.
    EXPECT_EQ(pumpRows[0],
              QStringList({"/World/Pump/rate", "day", "World/Pump/flow", "World/Pump/pressure"}));
    EXPECT_EQ(cropRows.size(), engineResults(examples.path("crop-sweep.sorvane")).size());
    EXPECT_EQ(cropRows[0][0], "/World/Crop/rate");
    // The pump's results file is read once more after both runs have ended, to show that the other
    // run did not overwrite it.
    EXPECT_EQ(engineResults(examples.path("pump.sorvane")).size(), 91u);
}

TEST(BatchRunCommand, AMissingEngineIsReported) {
    ExampleCopy examples;
    QTemporaryDir alone;
    // The program looks for the engine beside itself. A copy in an otherwise empty directory has
    // no such neighbour, whatever the build directory holds.
    const QString copy = alone.filePath("sorvane-batch");
    ASSERT_TRUE(QFile::copy(test::batchProgram(), copy));
    const BatchRun run = runBatch({"run", examples.path("pump.sorvane")}, copy);
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("Couldn't find Tarnel")) << describe(run);
}

TEST(BatchRunCommand, ProcessesRunTheEngineAsAnMpiJobWithTheSameResults) {
    ExampleCopy examples;
    const BatchRun alone = runBatch({"run", examples.path("crop-sweep.sorvane")});
    ASSERT_EQ(alone.exitCode, 0) << describe(alone);
    const std::vector<QStringList> aloneResults =
        engineResults(examples.path("crop-sweep.sorvane"));
    // Without rows in the first run, the comparison at the end could pass on two empty results.
    ASSERT_GT(aloneResults.size(), 1u);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Root may start the processes, more of them than this machine has cores.
    environment.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
    environment.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    environment.insert("OMPI_MCA_rmaps_base_oversubscribe", "1");
    // Where the programs are built with AddressSanitizer, leaks found at exit would turn a good
    // run into a failing exit code. Other builds ignore the variable.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    const BatchRun job = runBatch({"run", "--processes", "3", examples.path("crop-sweep.sorvane")},
                                  test::batchProgram(), environment);
    ASSERT_EQ(job.exitCode, 0) << describe(job);
    EXPECT_TRUE(job.out.contains(" in 3 processes")) << describe(job);
    // Only the text after the first "nRowsOfData" is compared. What comes before it holds the
    // elapsed time and the number of processes, which differ between the two runs.
    EXPECT_EQ(job.out.section("nRowsOfData", 1), alone.out.section("nRowsOfData", 1));
    // The rows must agree as text and in order, however the work was divided among the processes.
    // This is the same results file as before, overwritten by the second run, hence the copy taken
    // earlier.
    EXPECT_EQ(engineResults(examples.path("crop-sweep.sorvane")), aloneResults);
}

TEST(BatchRunCommand, WrongLaunchOptionsAreUsageErrors) {
    ExampleCopy examples;
    // Each row is an option, its value and a part of the expected message. The last two show that
    // a host file or a launcher is refused when no number of processes is given, whatever its
    // value.
    const char* cases[][3] = {
        {"--processes", "0", "--processes must be"},
        {"--processes", "many", "--processes must be"},
        {"--hostfile", "hosts", "need --processes"},
        {"--launcher", "srun", "need --processes"},
    };
    for (const auto& c : cases) {
        const BatchRun run = runBatch({"run", c[0], c[1], examples.path("pump.sorvane")});
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        EXPECT_TRUE(run.err.contains(c[2])) << describe(run);
    }
    // The shell is a program that exists, so the refusal must come from the rule about which
    // launchers are allowed and not from a failed start.
    const BatchRun other = runBatch(
        {"run", "--processes", "2", "--launcher", "/bin/sh", examples.path("pump.sorvane")});
    EXPECT_EQ(other.exitCode, 2) << describe(other);
    EXPECT_TRUE(other.err.contains("mpirun or srun")) << describe(other);
}

// ---- export ----

TEST(BatchExport, RowsReadBackExactlyAsTheEngineWroteThem) {
    ExampleCopy examples;
    const QString csv = examples.path("crop.csv");
    const BatchRun run =
        runBatch({"export", examples.path("crop-sweep.sorvane"), "--csv", csv, "--run"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const std::vector<QStringList> file = engineResults(examples.path("crop-sweep.sorvane"));
    const std::vector<QStringList> rows = csvLines(csv);
    ASSERT_EQ(rows.size(), file.size());
    EXPECT_EQ(rows[0], QStringList({"/World/Crop/rate", "/World/Crop/capacity", "day",
                                    "World/Crop/Growth/biomass", "World/Crop/Growth/leafArea",
                                    "World/Crop/Interception/intercepted"}))
        << rows[0].join(',').toStdString();
    for (size_t row = 1; row < rows.size(); ++row) {
        // The engine's first column is left out of the export. Each exported row is one field
        // shorter than the engine's, and field k of the export is field k + 1 of the file.
        ASSERT_EQ(rows[row].size(), file[row].size() - 1) << row;
        for (qsizetype field = 0; field < rows[row].size(); ++field) {
            // The same float, bit for bit, whichever text it was written in.
            const float written = number(rows[row][field]);
            const float engine = number(file[row][field + 1]);
            ASSERT_EQ(written, engine) << "row " << row << " field " << field;
            // The engine may write a number in another form, but the export has one fixed form for
            // each float. Equal values alone would not show a change in that form.
            EXPECT_EQ(rows[row][field], floatText(written));
        }
    }
}

TEST(BatchExport, GridGroupsAreTheReadersSums) {
    ExampleCopy examples;
    const QString document = examples.path("field-grid.sorvane");
    const BatchRun run = runBatch({"run", document});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const QString csv = examples.path("field.csv");
    // This export has no --run, so it must find the results which the separate run command left
    // for the document.
    const BatchRun exported = runBatch({"export", document, "--csv", csv});
    ASSERT_EQ(exported.exitCode, 0) << describe(exported);

    const std::vector<QStringList> rows = csvLines(csv);
    // 180 rows of data and the header.
    ASSERT_EQ(rows.size(), 181u);
    const auto data =
        ResultsFileReader(test::lastRunResultsPath(document)).getSimulationData(3, 180, 3);
    ASSERT_TRUE(data.has_value());
    // Row + 1 skips the header, and 2 + column skips the two independent variables that open each
    // exported row. The reader counts both its rows and its columns from 0 and returns the
    // dependent values alone.
    for (uint32_t row = 0; row < 180; ++row)
        for (uint32_t column = 0; column < 3; ++column)
            ASSERT_EQ(number(rows[row + 1][2 + column]), data->value(row, column))
                << row << "," << column;
    // The first available water is the sum of the four cells' initial values.
    EXPECT_EQ(rows[1][2], "400");
}

TEST(BatchExport, RefusesResultsOfAnotherDocument) {
    ExampleCopy examples;
    // This leaves a complete last run of the pump behind, so there are results that the export of
    // the other document could wrongly pick up.
    ASSERT_EQ(runBatch({"run", examples.path("pump.sorvane")}).exitCode, 0);
    const QString csv = examples.path("crop.csv");
    // Another document's run is never taken for this one's.
    const BatchRun other = runBatch({"export", examples.path("crop-sweep.sorvane"), "--csv", csv});
    EXPECT_EQ(other.exitCode, 1) << describe(other);
    EXPECT_TRUE(other.err.contains("run the document first")) << describe(other);
    // Nor a run of this document made with settings it no longer has.
    QFile original(examples.path("pump.sorvane"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    // The same path is written again below, so the file is closed first.
    original.close();
    text.replace("/World/Pump/rate", "/World/Pump/speed");
    // The changed text goes to the same path, so the earlier run is still found for this document.
    // Under a new name the export would stop sooner, with the message that there is no run at all.
    examples.write("pump.sorvane", text);
    const BatchRun changed = runBatch({"export", examples.path("pump.sorvane"), "--csv", csv});
    EXPECT_EQ(changed.exitCode, 1) << describe(changed);
    EXPECT_TRUE(changed.err.contains("the steppers are /World/Pump/speed now, the last run had "
                                     "/World/Pump/rate: run the document again"))
        << describe(changed);
    // Neither of the two refused exports may have created the file.
    EXPECT_FALSE(QFile::exists(csv));
}

TEST(BatchExport, RefusesALastRunInADirectoryOpenToOthers) {
    ExampleCopy examples;
    const QString document = examples.path("pump.sorvane");
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    const QString folder = QFileInfo(test::lastRunResultsPath(document)).path();
    // These permissions are 0705: full access for the owner, none for the group, and reading and
    // entering for others. The results are intact and still readable by the owner, so the refusal
    // can only come from the access given to others.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString csv = examples.path("pump.csv");
    const BatchRun run = runBatch({"export", document, "--csv", csv});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("open to other users")) << describe(run);
    EXPECT_FALSE(QFile::exists(csv));
}

TEST(BatchExport, WithoutAResultsFileAsksForARun) {
    ExampleCopy examples;
    // A fresh copy has not been run, but the removal makes the starting point certain even if a
    // file already stands at that path.
    removeResultsFile(examples.path("pump.sorvane"));
    const QString csv = examples.path("pump.csv");
    const BatchRun run = runBatch({"export", examples.path("pump.sorvane"), "--csv", csv});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("no results of an earlier run")) << describe(run);
    EXPECT_TRUE(run.err.contains("run the document first")) << describe(run);
    EXPECT_FALSE(QFile::exists(csv));
}

// ---- resave ----

TEST(BatchResave, EveryExampleComesBackAsAnEqualRecord) {
    ExampleCopy examples;
    for (const QString name :
         {"pump.sorvane", "plant.sorvane", "crop-sweep.sorvane", "field-grid.sorvane"}) {
        const QString out = examples.path("resaved-" + name);
        const BatchRun run = runBatch({"resave", examples.path(name), out});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        const auto before = SimulationFile::readFile(examples.path(name));
        const auto after = SimulationFile::readFile(out);
        // Both results are optional and are dereferenced just below, so the loop must not go on
        // without them.
        ASSERT_TRUE(before && after) << name.toStdString();
        // The records are compared, not the bytes, because the first save may lay out the same
        // content differently from the example. From then on the layout has to be stable, which
        // the second round trip checks byte by byte.
        EXPECT_EQ(after->values(), before->values()) << name.toStdString();
        // A second round trip changes no byte.
        const QString again = examples.path("again-" + name);
        ASSERT_EQ(runBatch({"resave", out, again}).exitCode, 0);
        QFile first(out), second(again);
        ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        EXPECT_EQ(first.readAll(), second.readAll()) << name.toStdString();
    }
}

TEST(BatchResave, ABadDocumentWritesNothing) {
    ExampleCopy examples;
    const QString out = examples.path("out.sorvane");
    // The input is a model document, which is well-formed XML of the wrong kind. It has to be
    // recognised before the output file is opened, or an empty file would be left behind.
    const BatchRun run = runBatch({"resave", examples.path("pump-model.xml"), out});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("not a simulation document")) << describe(run);
    EXPECT_FALSE(QFile::exists(out));
}

// ---- what every command shares ----

struct ErrorCase {
    // This becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* what;
    QStringList arguments; // "@name" stands for the example copy of that file
    // 1 stands for a command that was understood but failed, 2 for a command line that is wrong in
    // itself.
    int exitCode;
    // A part of what standard error must hold, not the whole text.
    const char* message;
};

class BatchErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(BatchErrors, AreClearAndNeverACrash) {
    ExampleCopy examples;
    // The three files fail at successive stages: the first is no XML at all, the second is a valid
    // simulation that names a model which does not exist, and the third is XML with a class name
    // that cannot be found.
    examples.write("notes.sorvane", "just some words\n");
    examples.write("nomodel.sorvane",
                   "<?xml version=\"1.0\" encoding=\"macintosh\"?>\n<Simulation><ModelPath>"
                   "gone.xml</ModelPath><StepsPerDay>1</StepsPerDay><RunLength>1</RunLength>"
                   "<ReportStep>1</ReportStep><Dimensions>{ 1, 1 }</Dimensions></Simulation>\n");
    examples.write("badclass.xml",
                   "<database><object type=\"QXLevel\" id=\"r\"></object></database>\n");
    QStringList arguments;
    // The mark is needed because the table is built before any copy of the examples exists, so it
    // cannot hold real paths. "@missing.sorvane" becomes a path in the copy's folder where no file
    // was written; "more" is passed on as it stands.
    for (const QString& argument : GetParam().arguments)
        arguments << (argument.startsWith('@') ? examples.path(argument.mid(1)) : argument);
    const BatchRun run = runBatch(arguments);
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << describe(run);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().message))) << describe(run);
    // A usage error may print the usage text without the program's prefix, so the prefix is
    // required just for the other failures.
    EXPECT_TRUE(run.err.contains("sorvane-batch: ") || GetParam().exitCode == 2) << describe(run);
}

// The function at the end names each test after its row, so a failure reads as
// BatchErrors.AreClearAndNeverACrash/RunNotXml and not as a bare index. A new case needs no more
// than a new row here.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchErrors,
    testing::Values(
        ErrorCase{"TreeMissingFile", {"tree", "@missing.sorvane"}, 1, "no such file"},
        ErrorCase{"RunMissingFile", {"run", "@missing.sorvane"}, 1, "no such file"},
        ErrorCase{"ExportMissingFile",
                  {"export", "@missing.sorvane", "--csv", "@x.csv"},
                  1,
                  "no such file"},
        ErrorCase{
            "ResaveMissingFile", {"resave", "@missing.sorvane", "@out.sorvane"}, 1, "no such file"},
        ErrorCase{"TreeNotXml", {"tree", "@notes.sorvane"}, 1, "not an XML document"},
        ErrorCase{"RunNotXml", {"run", "@notes.sorvane"}, 1, "not a simulation document"},
        ErrorCase{"RunAModel", {"run", "@pump-model.xml"}, 1, "not a simulation document"},
        ErrorCase{"RunMissingModel", {"run", "@nomodel.sorvane"}, 1, "gone.xml: no such file"},
        ErrorCase{"TreeBadModel", {"tree", "@badclass.xml"}, 1, "Couldn't find class for QXLevel"},
        ErrorCase{"ResaveIntoMissingFolder",
                  {"resave", "@pump.sorvane", "@none/out.sorvane"},
                  1,
                  "Could not save"},
        ErrorCase{"NoCommand", {}, 2, "Usage: sorvane-batch COMMAND"},
        ErrorCase{"UnknownCommand", {"frobnicate"}, 2, "unknown command \"frobnicate\""},
        ErrorCase{"UnknownOption", {"run", "--fast", "@pump.sorvane"}, 2, "Unknown option 'fast'"},
        ErrorCase{"MissingArgument", {"run"}, 2, "missing DOC"},
        ErrorCase{
            "ExtraArgument", {"tree", "@pump.sorvane", "more"}, 2, "unexpected argument \"more\""},
        ErrorCase{"ExportWithoutCsv", {"export", "@pump.sorvane"}, 2, "--csv FILE is required"},
        ErrorCase{"ResaveOneArgument", {"resave", "@pump.sorvane"}, 2, "missing OUT"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.what); });

TEST(BatchHelp, EveryCommandHasItsOwnHelp) {
    for (const QString command : {"tree", "run", "export", "plot", "resave"}) {
        const BatchRun run = runBatch({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        // Help that was asked for goes to standard output with exit code 0, unlike the usage
        // errors above. The space after the command makes sure that its name ends there.
        EXPECT_TRUE(run.out.startsWith("Usage: sorvane-batch " + command + " ")) << describe(run);
        EXPECT_TRUE(run.out.contains("--help")) << describe(run);
    }
    const BatchRun overview = runBatch({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    // The two spaces in front and the one behind look for the command's own entry in the list, so
    // a mention of the word inside a sentence is less likely to satisfy the check.
    for (const QString command : {"tree", "run", "export", "plot", "resave"})
        EXPECT_TRUE(overview.out.contains("  " + command + " ")) << command.toStdString();
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

TEST(BatchPlotPlatform, WithoutADisplayThePlotSaysWhatToDo) {
    test::ExampleCopy examples;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three must go. Either display variable could lead to a real screen, and QT_QPA_PLATFORM
    // could choose a platform such as offscreen that needs none; the plot might then get past the
    // point tested here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const QString png = examples.path("plot.png");
    const test::BatchRun run =
        test::runBatch({"plot", examples.path("pump.sorvane"), "--axis", "day", "--png", png},
                       test::batchProgram(), environment);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    // The document has not been run in this copy either, yet the message must be the one about the
    // display, with the command that provides a virtual one.
    EXPECT_TRUE(run.err.contains("xvfb-run -a")) << describe(run);
    EXPECT_FALSE(QFile::exists(png));
}

} // namespace
} // namespace sorvane
