#include "run/RunResults.h"

#include "RunControlFakes.h"
#include "common/PrivateDirectory.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/SimulationSettings.h"
#include "run/EngineLaunch.h"
#include "run/RunControl.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Whole runs with the real engine on the examples, copied to a scratch folder.
class RealEngineRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(enginePath())) << "build the Tarnel target first";
    }

    static QString enginePath() { return QStringLiteral(SORVANE_BIN_DIR "/Tarnel"); }

    // Copies the example and its model, reads its settings and builds its model tree.
    void openExample(const QString& document, const QString& model) {
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        for (const QString& name : {document, model})
            ASSERT_TRUE(QFile::copy(examples.filePath(name), dir.filePath(name)));
        documentFile.path = dir.filePath(document);
        QFile file(documentFile.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        ASSERT_TRUE(settings.loadDataRepresentation(file.readAll(), &error)) << error.toStdString();
        const QString modelPath = resolveModelPath(
            settings.theDictionary()->text(QStringLiteral("modelPath")), documentFile.path);
        ModelTreeBuild build = buildModelTree(modelPath);
        ASSERT_TRUE(build.built());
        tree = std::move(build.tree);
    }

    void makeControl() {
        results = std::make_unique<RunResults>([this] { return settings.theDictionary(); },
                                               [this] { return tree.topLevelNodes(); }, alerts);
        control = std::make_unique<RunControl>(documentFile, view, *results, alerts);
        control->setEngineLocator([this]() -> std::optional<QString> { return engine; });
    }

    bool runToEnd() {
        control->runSimulation();
        QDeadlineTimer deadline(20000);
        while ((control->isRunning() || view.animating) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !control->isRunning() && !view.animating;
    }

    void expectCompleteResults() {
        const auto& independent = results->independentVariables();
        ASSERT_TRUE(independent.has_value());
        EXPECT_GT(results->nRowsOfData(), 0u);
        EXPECT_EQ(independent->variables.back().name(), QStringLiteral("day"));
        EXPECT_FALSE(results->dependentVariables().empty());
        EXPECT_FALSE(results->responseVariableLabels().isEmpty());
        const auto& data = results->simulationData();
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->nRowsOfData, results->nRowsOfData());
        EXPECT_EQ(data->nColumns, results->dependentVariables().size());
        EXPECT_TRUE(data->isComplete());
        EXPECT_EQ(data->yMax.size(), data->nColumns);
    }

    QTemporaryDir dir;
    QString engine = enginePath();
    SimulationSettings settings;
    ModelTree tree;
    FakeRunDocument documentFile;
    FakeRunView view;
    AnsweringAlerts alerts;
    std::unique_ptr<RunResults> results;
    std::unique_ptr<RunControl> control;
};

TEST_F(RealEngineRunTest, RunBuildsIndependentDependentAndDataInOrder) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    makeControl();
    QSignalSpy built(control.get(), &RunControl::resultsBuilt);
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(view.status.endsWith(RunControl::processingOutputText()))
        << view.status.toStdString();
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_EQ(built.count(), 1);
    expectCompleteResults();
    EXPECT_FALSE(view.buttonOn);
}

TEST_F(RealEngineRunTest, SweptStepperGivesOneRowPerCombination) {
    openExample(QStringLiteral("crop-sweep.sorvane"), QStringLiteral("crop-model.xml"));
    makeControl();
    ASSERT_TRUE(runToEnd());
    expectCompleteResults();
    uint32_t product = 1;
    for (const IndependentVariable& variable : results->independentVariables()->variables)
        product *= variable.stridesPerCycle();
    EXPECT_GT(results->independentVariables()->variables.size(), 1u);
    EXPECT_EQ(results->nRowsOfData(), product);
}

TEST_F(RealEngineRunTest, AbortKeepsThePreviousResultsButNotTheirIndependentVariables) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    makeControl();
    ASSERT_TRUE(runToEnd());
    const uint32_t previousRows = results->simulationData()->nRowsOfData;

    engine = dir.filePath(QStringLiteral("slow-engine"));
    QFile script(engine);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho working\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    view.buttonOn = true;
    control->simulationStartOrAbort();
    EXPECT_FALSE(results->independentVariables().has_value()); // withdrawn at launch
    view.buttonOn = false;
    control->simulationStartOrAbort();
    EXPECT_TRUE(view.status.endsWith(RunControl::abortedText()));
    EXPECT_FALSE(results->independentVariables().has_value());
    ASSERT_TRUE(results->simulationData().has_value());
    EXPECT_EQ(results->simulationData()->nRowsOfData, previousRows);
}

TEST_F(RealEngineRunTest, MissingResultsFileAfterAGoodRunWithdrawsEverything) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    makeControl();
    ASSERT_TRUE(runToEnd());
    expectCompleteResults();

    // An engine that never writes the results file.
    engine = dir.filePath(QStringLiteral("forgetful-engine"));
    QFile script(engine);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho done\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/Tarnel.txt"));
    results->setResultsPath(missing);
    LogCapture log;
    ASSERT_TRUE(runToEnd());

    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests.first().messageText, QStringLiteral("File Not Found"));
    EXPECT_EQ(alerts.requests.first().modality, AlertModality::Application);
    EXPECT_TRUE(view.status.startsWith(
        QStringLiteral("done\n") + RunControl::processingOutputText() + "\nNo results were read:"));
    EXPECT_FALSE(view.buttonOn);
    EXPECT_FALSE(view.animating);
    // No half of this run paired with the other half of the previous one.
    EXPECT_FALSE(results->independentVariables().has_value());
    EXPECT_TRUE(results->dependentVariables().empty());
    EXPECT_TRUE(results->responseVariableLabels().isEmpty());
    EXPECT_FALSE(results->simulationData().has_value());
}

// The engine as a job of four processes started by mpirun, as the launch preference asks.
class MpiRunTest : public RealEngineRunTest {
protected:
    void SetUp() override {
        RealEngineRunTest::SetUp();
        // Root may start the processes here; the MPI library's own leaks at exit are not ours.
        qputenv("OMPI_ALLOW_RUN_AS_ROOT", "1");
        qputenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        qputenv("TARNEL_THREADS", "2");
    }
    void TearDown() override {
        for (const char* name : {"OMPI_ALLOW_RUN_AS_ROOT", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM",
                                 "ASAN_OPTIONS", "TARNEL_THREADS"})
            qunsetenv(name);
    }

    void launchWithFourProcesses() {
        EngineLaunch launch;
        launch.where = EngineLaunch::Where::LaunchCommand;
        launch.launchCommand = QStringLiteral("mpirun --oversubscribe --bind-to none");
        launch.processes = 4;
        control->setEngineLaunch([launch] { return launch; });
    }

    // The processes whose command line names `argument`.
    static int processesNaming(const QString& argument) {
        int found = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.toUInt() != 0 && cmdline.open(QIODevice::ReadOnly) &&
                cmdline.readAll().split('\0').contains(argument.toLocal8Bit()))
                ++found;
        }
        return found;
    }
};

TEST_F(MpiRunTest, AJobOfFourProcessesGivesTheResultsOfOneProcess) {
    openExample(QStringLiteral("crop-sweep.sorvane"), QStringLiteral("crop-model.xml"));
    makeControl();
    ASSERT_TRUE(runToEnd());
    expectCompleteResults();
    const auto alone = results->simulationData();
    const QString aloneStatus = view.status;

    launchWithFourProcesses();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_TRUE(view.status.contains(QStringLiteral("in 4 processes")))
        << view.status.toStdString();
    EXPECT_TRUE(view.status.endsWith(RunControl::processingOutputText()));
    expectCompleteResults();
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(results->simulationData()->values, alone->values);
}

TEST_F(MpiRunTest, StoppingAJobMidwayLeavesNoProcessAndNoResults) {
    openExample(QStringLiteral("crop-sweep.sorvane"), QStringLiteral("crop-model.xml"));
    QFile file(documentFile.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("<RunLength>120</RunLength>", "<RunLength>2000000</RunLength>");
    ASSERT_TRUE(writeTestFile(documentFile.path, text));
    makeControl();
    launchWithFourProcesses();

    view.buttonOn = true;
    control->simulationStartOrAbort();
    QDeadlineTimer deadline(60000);
    while (!view.status.contains(QStringLiteral("Run 1 of 12")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(view.status.contains(QStringLiteral("Run 1 of 12"))) << view.status.toStdString();
    // The launcher and its four engines.
    EXPECT_EQ(processesNaming(documentFile.path), 5);

    view.buttonOn = false;
    control->simulationStartOrAbort();
    EXPECT_TRUE(view.status.endsWith(RunControl::abortedText()));
    for (int i = 0; i < 100 && processesNaming(documentFile.path) > 0; ++i)
        QThread::msleep(100);
    EXPECT_EQ(processesNaming(documentFile.path), 0);
    EXPECT_FALSE(QFile::exists(PrivateDirectory::resultsPath().value_or(QString())));
    EXPECT_FALSE(control->isRunning());
}

} // namespace
