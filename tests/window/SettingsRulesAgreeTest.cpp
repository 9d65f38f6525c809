// One table of settings, fed to the window (its marks and Run), to sorvane-batch and to the
// engine: what one refuses the others refuse, in the same words.

#include "WindowTestSupport.h"

#include "document/SettingsCheck.h"
#include "run/RunToolbar.h"
#include "support/TestFiles.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/RefusedMark.h"
#include "window/SetupTableModel.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Builds small simulation documents from a table of settings, each text differing from a valid
// default in one place, and feeds them to three readers: the window's own check and marks, the
// batch program and the engine program. The settings become XML text, the fixture saves that under
// one fixed name beside a copy of the pump model, and the window loads it before the two programs
// run on the same path. The refusal test saves from the window in between, so the programs there
// read what the window wrote. The other two tests cover settings that are accepted.
struct Settings {
    QString runLength = QStringLiteral("3");
    QString stepsPerDay = QStringLiteral("10");
    QString reportStep = QStringLiteral("10");
    QString dimensions = QStringLiteral("{ 1, 1 }");
    QString outputPath;      // an output row of /World/Pump/flow when not empty
    QString initCoordinates; // an initialization row of /World/Pump/rate when either is set
    QString initValue;
    // Start, Step and Stop, in that order. The defaults give the rate the values 1 and 2, which
    // doubles the rows of a run. Either leave the list empty, for no stepper, or give it three
    // entries, since all three are read by index.
    QStringList stepper{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")};
};

// Values go into the XML as they are, with no escaping, so a setting holding "<" or "&" would
// break the document itself instead of testing a rule.
QByteArray documentText(const Settings& s) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"macintosh\"?>\n<Simulation>\n"
                                  "<ModelPath>pump-model.xml</ModelPath>\n"
                                  "<StepsPerDay>%1</StepsPerDay>\n"
                                  "<StartDay>2001-01-01 00:00:00 +0000</StartDay>\n"
                                  "<RunLength>%2</RunLength>\n<ReportStep>%3</ReportStep>\n"
                                  "<Dimensions>%4</Dimensions>\n<GCD>0</GCD>\n")
                       .arg(s.stepsPerDay, s.runLength, s.reportStep, s.dimensions);
    if (!s.outputPath.isEmpty())
        text += QStringLiteral("<Output><PortPath>/World/Pump/flow</PortPath>"
                               "<OutputPathName>%1</OutputPathName></Output>\n")
                    .arg(s.outputPath);
    // The initialization takes the place of the stepper, as both would be rows for the same port.
    // A case that sets either initialization field therefore runs without the default stepper.
    if (!s.initCoordinates.isEmpty() || !s.initValue.isEmpty())
        text += QStringLiteral("<Initialization><PortPath>/World/Pump/rate</PortPath>"
                               "<Coordinates>%1</Coordinates><Value>%2</Value></Initialization>\n")
                    .arg(s.initCoordinates, s.initValue);
    else if (!s.stepper.isEmpty())
        text += QStringLiteral("<Steppers><PortPath>/World/Pump/rate</PortPath><Start>%1</Start>"
                               "<Step>%2</Step><Stop>%3</Stop></Steppers>\n")
                    .arg(s.stepper[0], s.stepper[1], s.stepper[2]);
    return (text + QStringLiteral("</Simulation>\n")).toUtf8();
}

struct Outcome {
    // Stays -1 for a program that crashed, so a crash can't pass for the exit codes 0 or 1 that
    // the tests compare with.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects both output streams. A program that can't start or needs
// more than 60 seconds fails the test through EXPECT, as ASSERT can't be used in a function that
// returns a value.
Outcome runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString engine() {
    return QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
}
QString batch() {
    return QStringLiteral(SORVANE_BIN_DIR "/sorvane-batch");
}

// Each test gets its own fixture object and with it a fresh temporary folder, which goes away with
// the fixture.
class SettingsRulesAgree : public ::testing::Test {
protected:
    // The cases of one test share this file name, so the previous case's document is removed
    // first. The returned full path matters too: the batch tool quotes it in its error line.
    QString write(const Settings& settings) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("case.sorvane"));
        QFile::remove(path);
        EXPECT_TRUE(writeTestFile(path, documentText(settings)));
        return path;
    }
    // The document names its model as plain "pump-model.xml", so the model has to lie in the same
    // folder. If the copy fails, the ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORVANE_EXAMPLES_DIR "/pump-model.xml"),
                                QDir(folder.path()).filePath("pump-model.xml")));
    }
    QTemporaryDir folder;
};

// The window's mark on the field or cell the problem is at.
QString markAt(WindowedDocument& document, const SettingProblem& problem) {
    // Keys of problems that belong to a single field. Both numbers of the grid come under
    // "dimensions", so a bad height is looked up on the first field as well.
    static const QMap<QString, QString> fields{{"runLength", "runLengthField"},
                                               {"stepsPerDay", "stepsPerDayField"},
                                               {"reportStep", "reportStepField"},
                                               {"dimensions", "dimensionsFirstField"}};
    // A negative row means the problem is in a field and not in a table cell.
    if (problem.row < 0)
        return document.window()->findChild<QLineEdit*>(fields.value(problem.key))->toolTip();
    // Any key other than the first two counts as a stepper problem.
    const SetupTableKind kind = problem.key == "outputs"           ? SetupTableKind::Outputs
                                : problem.key == "initializations" ? SetupTableKind::Initializations
                                                                   : SetupTableKind::Steppers;
    SetupTableModel& table = document->tableModel(kind);
    // The problem names its column by key, so the index is searched for. With no such column the
    // result is empty, which then fails the comparison with the message.
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.table().columns[column].key == problem.column)
            return table.index(problem.row, column).data(Qt::ToolTipRole).toString();
    }
    return {};
}

TEST_F(SettingsRulesAgree, WhatTheWindowMarksTheBatchToolAndTheEngineRefuseInItsWords) {
    struct Case {
        const char* what;
        Settings settings;
        const char* key;
        const char* message;
    };
    const QString longName = QString(300, QLatin1Char('n'));
    std::vector<Case> cases;
    // Every case starts from fresh default settings, which are valid, so the one change made here
    // is the only thing that can be refused. The parameter is "auto" because each lambda has a
    // type of its own.
    const auto add = [&](const char* what, auto change, const char* key, const char* message) {
        Settings settings;
        change(settings);
        cases.push_back({what, settings, key, message});
    };
    add(
        "run length with no number", [](Settings& s) { s.runLength = "abc"; }, "runLength",
        "Run length “abc” is not a number.");
    add(
        "run length nan", [](Settings& s) { s.runLength = "nan"; }, "runLength",
        "Run length “nan” is not a number.");
    add(
        "run length inf", [](Settings& s) { s.runLength = "inf"; }, "runLength",
        "Run length “inf” is not a number.");
    // Refused outright, although it begins with a 0 that could be taken as a leading number the
    // way "3 days" is taken as 3.
    add(
        "run length hexadecimal", [](Settings& s) { s.runLength = "0x10"; }, "runLength",
        "Run length “0x10” is not a number.");
    add(
        "run length empty", [](Settings& s) { s.runLength = ""; }, "runLength",
        "Run length is empty.");
    add(
        "run length negative", [](Settings& s) { s.runLength = "-5"; }, "runLength",
        "Run length must be a number of 0 or above; it is “-5”.");
    add(
        "steps per day 0", [](Settings& s) { s.stepsPerDay = "0"; }, "stepsPerDay",
        "Steps per day must be a number above 0; it is “0”.");
    add(
        "report step not whole", [](Settings& s) { s.reportStep = "2.5"; }, "reportStep",
        "Report step must be a whole number of steps; it is “2.5”.");
    add(
        "grid width 0", [](Settings& s) { s.dimensions = "{ 0, 1 }"; }, "dimensions",
        "The grid's width must be a whole number from 1 to 2147483648; it is “0”.");
    add(
        "grid height with no number", [](Settings& s) { s.dimensions = "{ 1, many }"; },
        "dimensions", "The grid's height in Dimensions “{ 1, many }” is not a number.");
    add(
        "stepper start with no number", [](Settings& s) { s.stepper[0] = "abc"; }, "steppers",
        "The Start of stepper 1 (/World/Pump/rate) “abc” is not a number.");
    add(
        "stepper step inf", [](Settings& s) { s.stepper[1] = "inf"; }, "steppers",
        "The Step of stepper 1 (/World/Pump/rate) “inf” is not a number.");
    // 0.5 is a proper number; it is refused only against the default Start of 1.
    add(
        "stepper stop below start", [](Settings& s) { s.stepper[2] = "0.5"; }, "steppers",
        "The Stop of stepper 1 (/World/Pump/rate) lies below its Start.");
    // The coordinates stay empty here and only the value is complained about, so the expected
    // single problem also shows that empty coordinates are accepted.
    add(
        "initialization value nan", [](Settings& s) { s.initValue = "nan"; }, "initializations",
        "The Value of initialization 1 (/World/Pump/rate) “nan” is not a number.");
    add(
        "initialization outside the grid",
        [](Settings& s) {
            // The default grid is 1 by 1, so 0 is the only x there is and 1 is already outside.
            s.initCoordinates = "{ 1, 0 }";
            s.initValue = "2";
        },
        "initializations",
        "The x coordinate of initialization 1 (/World/Pump/rate) must be a whole number from 0 "
        "to 0; it is “1”.");
    // The 304 bytes are the 300 letters of the long name plus the 4 of ".txt". The cases keep bare
    // pointers to their messages, so this array has to live until the loop below is done.
    const QByteArray longMessage =
        QStringLiteral("The Output file of output 1 (/World/Pump/flow) holds a name of 304 bytes; "
                       "the system takes names of at most 255.")
            .toUtf8();
    add(
        "output file name too long", [&](Settings& s) { s.outputPath = longName + ".txt"; },
        "outputs", longMessage.constData());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.settings);
        const QString message = QString::fromUtf8(c.message);

        // The rules themselves: this one problem, where the window marks it.
        auto document = WindowedDocument();
        QString error;
        // Reading succeeds even with a bad setting: the document opens so that the window can mark
        // the problem.
        ASSERT_TRUE(document->readFromFile(path, &error)) << error.toStdString();
        document.makeWindow();
        const auto problems = checkSettings(document->theDictionary()->values());
        // Must stop the test when it fails, because the lines below take the first problem from
        // the list.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems.front().key, QString::fromLatin1(c.key));
        EXPECT_EQ(problems.front().message, message);
        EXPECT_EQ(markAt(document, problems.front()), message);
        // Run waits and says why; Save still writes the document as it is.
        QAction* run = document->run().commands().runAction();
        EXPECT_FALSE(run->isEnabled());
        EXPECT_EQ(run->toolTip(), "Run is unavailable: " + message);
        // This overwrites the case's file, and the two programs below read the result. Their
        // refusals thus also show that saving kept the bad text.
        EXPECT_TRUE(document->writeToFile(path, &error)) << error.toStdString();

        const Outcome batchRun = runProgram(batch(), {"run", path});
        EXPECT_NE(batchRun.exitCode, 0);
        EXPECT_TRUE(batchRun.err.contains("sorvane-batch: " + path + ": " + message + "\n"))
            << batchRun.err.toStdString();
        EXPECT_FALSE(batchRun.out.contains("Finished")) << batchRun.out.toStdString();

        const Outcome engineRun = runProgram(engine(), {path});
        EXPECT_EQ(engineRun.exitCode, 1);
        // Compares the whole error output, so the engine may print nothing there besides this one
        // line.
        EXPECT_EQ(engineRun.err.trimmed(), "Tarnel: error: " + message);
    }
}

// A number followed by other text keeps its leading number: the window hints, Run is available,
// and the run says what it took in one warning line.
TEST_F(SettingsRulesAgree, ANumberFollowedByTextRunsWithOneWarningLine) {
    Settings settings;
    settings.runLength = "3 days";
    settings.stepper[2] = "2 units";
    const QString path = write(settings);
    const QString warning = QString::fromUtf8("Run length “3 days” is read as 3.");

    auto document = WindowedDocument();
    QString error;
    ASSERT_TRUE(document->readFromFile(path, &error)) << error.toStdString();
    document.makeWindow();
    // Text after a number is no problem to the check, only a hint, which is why Run stays enabled
    // below.
    EXPECT_TRUE(checkSettings(document->theDictionary()->values()).empty());
    EXPECT_EQ(document.window()->findChild<QLineEdit*>("runLengthField")->toolTip(), warning);
    EXPECT_TRUE(document->run().commands().runAction()->isEnabled());
    // A cell taken the same way is hinted at in its table.
    const QModelIndex stop = document->tableModel(SetupTableKind::Steppers).index(0, 3);
    EXPECT_EQ(
        stop.data(Qt::ToolTipRole).toString(),
        QString::fromUtf8("The Stop of stepper 1 (/World/Pump/rate) “2 units” is read as 2."));
    EXPECT_EQ(stop.data(Qt::BackgroundRole).value<QColor>(), hintCellTint());

    const Outcome batchRun = runProgram(batch(), {"run", path});
    EXPECT_EQ(batchRun.exitCode, 0) << batchRun.err.toStdString();
    // The engine's output streams through the batch tool.
    EXPECT_EQ((batchRun.out + batchRun.err).count("Tarnel: warning: " + warning), 1)
        << batchRun.out.toStdString();
    // 3 days of 10 steps, reported every 10 steps, make 3 rows; the stepper's two values make that
    // 6. The time taken varies, so it is matched by pattern.
    EXPECT_TRUE(batchRun.out.contains(
        QRegularExpression(QStringLiteral("Finished in \\d+\\.\\d s: 6 rows, 2 outputs"))))
        << batchRun.out.toStdString();
}

// A run length of 0 is one day; a report step longer than the run gives a run of no rows. Both
// run to the end in the batch tool, through the real engine.
TEST_F(SettingsRulesAgree, ARunOfLength0AndARunOfNoRowsFinish) {
    struct Case {
        const char* what;
        const char* runLength;
        const char* reportStep;
        const char* closing;
        bool maximaShown; // a run of no rows has no maximum to show
    };
    // Length 0 runs as one day of 10 steps: one report for each of the two stepper values, so 2
    // rows. A report step of 20 is never reached in those 10 steps, so 0 rows. The leading colon
    // keeps ": 2 rows" from matching a count such as 12.
    for (const Case& c :
         {Case{"run length 0", "0", "10", ": 2 rows, 2 outputs", true},
          Case{"report step longer than the run", "1", "20", ": 0 rows, 2 outputs", false}}) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.runLength = c.runLength;
        settings.reportStep = c.reportStep;
        const QString path = write(settings);
        const Outcome batchRun = runProgram(batch(), {"run", path});
        EXPECT_EQ(batchRun.exitCode, 0) << batchRun.err.toStdString();
        EXPECT_TRUE(batchRun.out.contains("Finished in")) << batchRun.out.toStdString();
        EXPECT_TRUE(batchRun.out.contains(QString::fromLatin1(c.closing)))
            << batchRun.out.toStdString();
        // With no rows the note stands once for each of the 2 outputs; with rows it must not
        // appear at all.
        EXPECT_EQ(batchRun.out.count("maximum none (no rows)"), c.maximaShown ? 0 : 2)
            << batchRun.out.toStdString();
        EXPECT_FALSE(batchRun.out.contains("-2147483648")) << batchRun.out.toStdString();
    }
}

} // namespace
} // namespace sorvane::test
