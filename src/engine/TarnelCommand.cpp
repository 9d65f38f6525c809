#include "engine/TarnelCommand.h"

#include "common/FileDigest.h"
#include "common/MemoryLimits.h"
#include "common/NumberText.h"
#include "common/PrivateDirectory.h"
#include "common/ReadableFile.h"
#include "common/XmlDocument.h"
#include "document/ModelTreeBuilder.h"
#include "document/OutputFileCheck.h"
#include "engine/DurableResults.h"
#include "engine/EngineError.h"
#include "engine/EvaluatorContext.h"
#include "engine/FailureMessage.h"
#include "engine/JobContributor.h"
#include "engine/JobCoordinator.h"
#include "engine/ModelBuilder.h"
#include "engine/MpiJob.h"
#include "engine/PortDirectory.h"
#include "engine/ProgressClock.h"
#include "engine/ProgressReporter.h"
#include "engine/RecordedOutputs.h"
#include "engine/ResultsWriter.h"
#include "engine/RowFormatter.h"
#include "engine/RunManifest.h"
#include "engine/SimulationRun.h"
#include "engine/SimulationSetup.h"
#include "engine/SweepRunner.h"
#include "engine/ThreadCount.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace sorvane::TarnelCommand {
namespace {

void say(std::FILE* stream, const QString& line) {
    // One write for the line and its break: the progress clock says lines from a thread of its
    // own, and two writes could let another line in between.
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Takes the old results away first, so that nothing this run fails to write can pass for its
// results.
QString usageLine() {
    return QStringLiteral("usage: Tarnel SIMULATION-DOCUMENT");
}

// One argument, the document, which is no option: an option other than --help and --version
// (answered before a run is set up) is a wrong command line.
bool isDocumentCommandLine(const QStringList& arguments) {
    return arguments.size() == 1 && !arguments.front().isEmpty() &&
           !arguments.front().startsWith(QLatin1Char('-'));
}

QString removeOldResults() {
    QString error;
    const std::optional<QString> path = PrivateDirectory::resultsPath(&error);
    if (!path)
        throw EngineError(QStringLiteral("no place for the results file: %1").arg(error));
    QFile old(*path);
    if (old.exists() && !old.remove())
        throw EngineError(QStringLiteral("cannot remove the old results file %1: %2")
                              .arg(*path, old.errorString()));
    return *path;
}

// The model's objects and tree. The builder's warnings become notes; a model it refuses gives
// exactly one error line.
struct LoadedModel {
    ObjectDictionaries objects;
    ModelTree tree;
};

LoadedModel loadModel(const QString& path, std::FILE* err) {
    if (const auto problem = readableFileProblem(path))
        throw EngineError(
            QStringLiteral("cannot read the model document %1: %2").arg(path, *problem));
    QString error;
    const XmlDocument document = XmlDocument::parseFile(path, &error);
    if (!document)
        throw EngineError(QStringLiteral("cannot read the model document %1: %2").arg(path, error));
    LoadedModel model;
    model.objects = dictionariesFromXml(document);
    ModelBuilder::checkClasses(model.objects);

    ModelTreeBuild build = ModelTreeBuilder::fromXml(document);
    if (!build.built())
        throw EngineError(
            QStringLiteral("cannot make a model of %1: %2")
                .arg(path, build.failure.isEmpty() ? QStringLiteral("no objects") : build.failure));
    for (const QString& line : build.warnings)
        say(err, QStringLiteral("Tarnel: note: ") + line);
    model.tree = std::move(build.tree);
    return model;
}

// An output row that would write over the document, its model, a file the model reads or the
// results, or over another row's file, is refused before anything is written.
void refuseOutputsOverInputs(const SimulationSetup& setup, const ModelTree& tree,
                             const QString& resultsPath) {
    RunFiles files;
    files.documentPath = setup.documentPath;
    files.modelPath = setup.modelPath;
    files.readFiles = filesTheModelReads(tree, setup.modelPath);
    files.resultsPath = resultsPath;
    std::vector<OutputFileRow> outputs;
    for (const SimulationSetup::OutputFile& file : setup.outputFiles)
        outputs.push_back({file.row, file.filePath});
    const std::vector<SettingProblem> problems = checkOutputFiles(outputs, files);
    if (!problems.empty()) {
        QString message = problems.front().message;
        message.chop(1); // the engine's lines end without a full stop
        message[0] = message[0].toLower();
        throw EngineError(message);
    }
}

struct Wiring {
    RunSettings settings;
    QSet<QString> setPortIds;
    std::vector<QString> stepperIds;
    std::vector<QString> initializationIds;
    std::vector<QString> outputFileIds;
};

Wiring findSettingPorts(const SimulationSetup& setup, const PortDirectory& ports) {
    Wiring wiring;
    const QString input = QStringLiteral("QXINPUT");
    for (const QString& path : setup.stepperPaths) {
        wiring.stepperIds.push_back(ports.idOf(path, input, QStringLiteral("a stepper")));
        wiring.setPortIds.insert(wiring.stepperIds.back());
    }
    for (const SimulationSetup::Initialization& init : setup.initializations) {
        wiring.initializationIds.push_back(
            ports.idOf(init.portPath, input, QStringLiteral("an initialization")));
        wiring.setPortIds.insert(wiring.initializationIds.back());
    }
    for (const SimulationSetup::OutputFile& file : setup.outputFiles)
        wiring.outputFileIds.push_back(
            ports.idOf(file.portPath, {}, QStringLiteral("an output row")));
    return wiring;
}

void placeSettings(const SimulationSetup& setup, const ModelDefinition& model, Wiring& wiring) {
    for (const QString& id : wiring.stepperIds)
        wiring.settings.stepperSlots.push_back(model.ownSlots.value(id));
    for (std::size_t i = 0; i < setup.initializations.size(); ++i)
        wiring.settings.initializations.push_back(
            {setup.initializations[i].cell, model.ownSlots.value(wiring.initializationIds[i]),
             setup.initializations[i].value});
}

QString runLine(uint32_t run, uint32_t runs, const SimulationSetup& setup,
                const std::vector<float>& values) {
    QString line = QStringLiteral("Run %1 of %2").arg(run + 1).arg(runs);
    for (std::size_t k = 0; k < values.size(); ++k)
        line += (k == 0 ? QStringLiteral(": ") : QStringLiteral(", ")) + setup.stepperPaths[k] +
                QStringLiteral(" = ") + floatText(values[k]);
    return line;
}

// This process's part in a job of several: the writer coordinates the others, which contribute.
// The writer keeps the run's manifest.
struct JobPart {
    MpiJob& job;
    JobCoordinator* coordinator = nullptr;
    JobContributor* contributor = nullptr;
    std::optional<RunManifest>* manifest = nullptr;
};

// TARNEL_RESUME=1: go on with the stopped run whose journal is in the private directory.
bool resumeRequested() {
    return qEnvironmentVariable("TARNEL_RESUME") == QStringLiteral("1");
}

QString countText(uint64_t count) {
    return QLocale(QLocale::English).toString(quint64(count));
}

// What the run is made from, with the document's bytes as read kept beside the results.
InputDigests recordInputs(const SimulationSetup& setup, const EvaluatorContext& context,
                          const QString& directory) {
    InputDigests inputs =
        InputDigests::of(setup.documentPath, setup.modelPath, context.filesRead());
    QFile document(setup.documentPath);
    if (!document.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("cannot read the simulation document %1: %2")
                              .arg(setup.documentPath, document.errorString()));
    const QByteArray bytes = document.readAll();
    inputs.documentSha256 = bytesSha256(bytes);
    RunManifest::keepDocumentCopy(directory, bytes);
    return inputs;
}

// Starts the results afresh, or where the stopped run left them; returns the first run to do.
uint32_t beginResults(DurableResults& writer, const InputDigests& inputs, uint32_t runs,
                      std::FILE* out, std::FILE* err) {
    if (!resumeRequested()) {
        writer.start(inputs);
        return 0;
    }
    QString note;
    const uint32_t first = writer.resume(inputs, &note);
    if (!note.isEmpty())
        say(err, QStringLiteral("Tarnel: note: ") + note);
    if (first < runs)
        say(out,
            QStringLiteral("Resumed at run %1 of %2").arg(countText(first + 1), countText(runs)));
    else
        say(out, QStringLiteral("Resumed with all %1 runs written").arg(countText(runs)));
    return first;
}

int runOrThrow(const QStringList& arguments, std::FILE* out, std::FILE* err, const JobPart& part) {
    // Whatever ends the run, no results file of an earlier one is left to be taken for its own;
    // a wrong command line too.
    const QString resultsPath = part.contributor ? QString() : removeOldResults();
    if (!isDocumentCommandLine(arguments)) {
        say(err, usageLine());
        return 2;
    }
    const QString directory = part.contributor ? QString() : QFileInfo(resultsPath).path();
    if (part.manifest)
        part.manifest->emplace(directory, arguments);
    const uint32_t threads = ThreadCount::fromEnvironment(part.job.onThisMachine());
    const SimulationSetup setup = SimulationSetup::read(arguments.front());
    if (!part.contributor) {
        for (const QString& warning : setup.warnings)
            say(err, QStringLiteral("Tarnel: warning: ") + warning);
    }
    const LoadedModel loaded = loadModel(setup.modelPath, err);
    refuseOutputsOverInputs(setup, loaded.tree, resultsPath);
    const PortDirectory ports(loaded.objects, loaded.tree);
    Wiring wiring = findSettingPorts(setup, ports);
    const ModelDefinition model =
        ModelBuilder::build(loaded.objects, loaded.tree, wiring.setPortIds);
    placeSettings(setup, model, wiring);
    EvaluatorContext context(setup.modelPath);
    auto instance = std::make_unique<ModelInstance>(model, context);

    std::vector<RowFormatter::Column> responses;
    for (const RecordedOutput& output : recordedOutputs(loaded.tree)) {
        if (!model.valueSlots.contains(output.id))
            throw EngineError(QStringLiteral("the recorded output \"%1\" (id %2) is not a port")
                                  .arg(output.label, output.id));
        responses.push_back({output.label, model.valueSlots.value(output.id)});
    }
    QStringList labels{QStringLiteral("row")};
    for (const IndependentVariable& variable : setup.independent.variables)
        labels << variable.name();
    const auto responseCount = responses.size();
    // The window reads every row of every recorded output; a run whose results it would refuse
    // is refused here, in the same words, before a step is taken or a byte written.
    if (const auto refusal = MemoryLimits::ofThisMachine().refuseResults(
            setup.independent.nRowsOfData, responseCount))
        throw EngineError(*refusal);
    for (const RowFormatter::Column& column : responses)
        labels << column.label;

    std::vector<RowFormatter::Column> outputColumns;
    for (std::size_t i = 0; i < setup.outputFiles.size(); ++i)
        outputColumns.push_back(
            {setup.outputFiles[i].portPath, model.valueSlots.value(wiring.outputFileIds[i])});
    const RowFormatter formatter(std::move(responses), std::move(outputColumns), setup.cellCount());
    const SimulationRun simulation(setup, wiring.settings);
    SweepRunner sweep(setup, simulation, formatter, threads);
    ProgressReporter progress(
        setup, [out](const QString& line) { say(out, line); },
        ProgressReporter::intervalFromEnvironment());
    sweep.setProgress(
        [&progress](uint32_t run, uint32_t rowsInRun) { progress.rowsWritten(run, rowsInRun); });

    if (part.contributor) {
        // A grid the writer shares among its own threads is not sent out.
        std::vector<std::unique_ptr<ModelInstance>> instances;
        if (!sweep.sharesCells() && setup.rowsPerRun() > 0 && setup.runCount() > 0)
            instances = sweep.makeInstances(std::move(instance), [&] {
                return std::make_unique<ModelInstance>(model, context);
            });
        part.contributor->serve(sweep, std::move(instances));
        return 0;
    }
    uint32_t workers = sweep.workers();
    if (part.coordinator) {
        part.coordinator->gather();
        if (!sweep.sharesCells())
            workers += part.coordinator->workers();
    }

    const uint32_t runs = setup.runCount();
    QString processes;
    if (part.job.distributed())
        processes = QStringLiteral(" in %1 processes").arg(part.job.size());
    // Plain numbers (readers take them), nouns in the right number.
    const auto counted = [](unsigned long long count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
    };
    // In one pass, so nothing in a path is taken for a place to fill.
    say(out, QStringLiteral("Read %1 and the model %2: %3, %4, %5 x %6 cells, %7 of %8, %9")
                     .arg(setup.documentPath, setup.modelPath,
                          counted(model.components.size(), "component", "components"),
                          counted(responseCount, "recorded output", "recorded outputs"),
                          QString::number(setup.nx), QString::number(setup.ny),
                          counted(runs, "run", "runs"), counted(setup.rowsPerRun(), "row", "rows"),
                          counted(workers, "worker", "workers")) +
                 processes);

    std::vector<QString> outputPaths;
    for (const SimulationSetup::OutputFile& file : setup.outputFiles)
        outputPaths.push_back(file.filePath);
    DurableResults writer(directory, resultsPath, labels, outputPaths, runs, setup.rowsPerRun(),
                          DurableResults::intervalFromEnvironment());
    const InputDigests inputs = recordInputs(setup, context, directory);
    RunManifest& manifest = **part.manifest;
    manifest.setInputs(inputs);
    manifest.setSweep(threads, part.job.size(), runs, setup.independent.nRowsOfData,
                      uint32_t(responseCount), uint32_t(outputPaths.size()));
    const uint32_t first = beginResults(writer, inputs, runs, out, err);
    if (resumeRequested())
        manifest.setResumedAt(first);
    manifest.writeRunning();
    sweep.setFirstRun(first);

    {
        // Between rows too, by the clock: a slow model may take minutes for one row.
        const ProgressClock clock(
            std::chrono::milliseconds(ProgressReporter::intervalFromEnvironment()),
            [&] { progress.stepsReached(sweep.reached(), simulation.stepsPerRun()); });
        sweep.run(
            std::move(instance), [&] { return std::make_unique<ModelInstance>(model, context); },
            writer,
            [&](uint32_t run) {
                say(out, runLine(run, runs, setup, simulation.stepperValues(run)));
            },
            part.coordinator);
    }
    // A stop that came after the last step still keeps the files from replacing the old ones.
    if (SimulationRun::stopRequested)
        throw EngineError(QStringLiteral("stopped on request"));
    if (part.coordinator && !sweep.sharesCells())
        say(out, QStringLiteral("The other processes sent %1 bytes in %2 messages")
                     .arg(part.coordinator->bytesReceived())
                     .arg(part.coordinator->messagesReceived()));
    writer.commit();
    say(out, QStringLiteral("Wrote %1 rows and %2 columns to %3")
                 .arg(setup.independent.nRowsOfData)
                 .arg(writer.columnCount())
                 .arg(resultsPath));
    return 0;
}

int runAlone(const QStringList& arguments, std::FILE* out, std::FILE* err, JobPart part) {
    std::optional<RunManifest> manifest;
    part.manifest = &manifest;
    int status = 1;
    QString failure;
    try {
        status = runOrThrow(arguments, out, err, part);
    } catch (...) {
        failure = failureMessage(std::current_exception());
        // A stop the user asked for is no failure of the run.
        if (SimulationRun::stopRequested)
            say(err, QStringLiteral("Tarnel: stopped on request"));
        else
            say(err, QStringLiteral("Tarnel: error: ") + failure);
    }
    if (manifest)
        manifest->writeEnded(status, failure, SimulationRun::stopRequested);
    return status;
}

// The writer of a job of several: whatever happens, the others are told the job is over.
int coordinate(const QStringList& arguments, std::FILE* out, std::FILE* err, MpiJob& job) {
    JobCoordinator coordinator(job);
    const int status = runAlone(arguments, out, err, JobPart{job, &coordinator, nullptr});
    coordinator.finish();
    return status;
}

// Any other process of a job: silent, its failures go to the writer.
int contribute(const QStringList& arguments, MpiJob& job) {
    JobContributor contributor(job);
    std::FILE* silent = std::fopen("/dev/null", "w");
    if (!silent)
        silent = stderr;
    QString failure;
    try {
        if (runOrThrow(arguments, silent, silent, JobPart{job, nullptr, &contributor}) != 0)
            failure = usageLine();
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!failure.isEmpty() && !SimulationRun::stopRequested)
        contributor.refuse(QStringLiteral("on %1: %2").arg(job.host(), failure), stderr);
    if (silent != stderr)
        std::fclose(silent);
    return SimulationRun::stopRequested ? 1 : 0;
}

} // namespace

int run(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    return run(arguments, out, err, MpiJob::alone());
}

int run(const QStringList& arguments, std::FILE* out, std::FILE* err, MpiJob& job) {
    // Each of those tasks would do the whole sweep and write the same files.
    if (&job != &MpiJob::alone() && MpiJob::launcherTasks() > job.size()) {
        try {
            removeOldResults();
        } catch (const EngineError&) {
            // The refusal below is what the user needs to read.
        }
        if (job.writes())
            say(err, QStringLiteral("Tarnel: error: srun started %1 tasks, but MPI sees a job of "
                                    "%2; choose an MPI plug-in that matches Open MPI, such as "
                                    "srun --mpi=pmix")
                         .arg(MpiJob::launcherTasks())
                         .arg(job.size()));
        return 1;
    }
    if (!job.distributed())
        return runAlone(arguments, out, err, JobPart{job});
    if (job.writes())
        return coordinate(arguments, out, err, job);
    return contribute(arguments, job);
}

} // namespace sorvane::TarnelCommand
