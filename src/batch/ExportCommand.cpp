#include "batch/ExportCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CellOption.h"
#include "batch/CommandLine.h"
#include "batch/ResultsCsv.h"
#include "common/SafeFile.h"
#include "run/RunNetcdfExport.h"
#include "run/RunProvenance.h"

namespace sorvane {

namespace {

// The command as typed, for the NetCDF file's history.
QString commandText(const QStringList& arguments) {
    QStringList words{QStringLiteral("sorvane-batch")};
    for (const QString& argument : arguments)
        words << (argument.contains(QLatin1Char(' '))
                      ? QLatin1Char('\'') + argument + QLatin1Char('\'')
                      : argument);
    return words.join(QLatin1Char(' '));
}

} // namespace

int exportCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Writes the results to FILE as CSV."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption netcdf(
        QStringLiteral("netcdf"),
        QStringLiteral("Writes the results to FILE as NetCDF-4: a dimension and coordinate for "
                       "every stepper and the day (and the grid's rows and columns), one "
                       "variable per output, every cell's value (see docs/results-file.md)."),
        QStringLiteral("FILE"));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Runs the document first, streaming the engine's "
                                                "output to standard output."));
    const QCommandLineOption provenance(
        QStringLiteral("provenance"),
        QStringLiteral("Starts the CSV with the run's record (what it was made from, the "
                       "engine, the threads and processes, the times) as lines beginning with "
                       "\"# \"."));
    parser.addOption(csv);
    parser.addOption(netcdf);
    parser.addOption(run);
    parser.addOption(provenance);
    const QCommandLineOption cell = cellOption();
    parser.addOption(cell);
    const CommandHelp help{
        QStringLiteral("export"),
        QStringLiteral("DOC --csv FILE | --netcdf FILE [--run] [--cell R,C] [--provenance]"),
        QStringLiteral("Writes the results of the document's last run (or, with --run, of a new "
                       "run) as CSV, as NetCDF, or both. The CSV has a header of the independent "
                       "variables' names and the dependent variables' names, then one line per "
                       "data row; numbers are written in the shortest form that reads back as "
                       "exactly the same single-precision value. The NetCDF file holds the same "
                       "values labelled by the steppers' and the day's values, with a time "
                       "coordinate in days since the start day and the run's manifest (run.json) "
                       "as attributes. ") +
            outputFileHelp() +
            QStringLiteral(" The NetCDF file is written by its path, so it must be a regular "
                           "file or a new name."),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document whose results are exported.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;
    const QString csvPath = parser.value(csv);
    const QString netcdfPath = parser.value(netcdf);
    if (csvPath.isEmpty() && netcdfPath.isEmpty())
        return reportFailure(QStringLiteral("export: --csv FILE is required, or --netcdf FILE "
                                            "(see sorvane-batch export --help)"),
                             BatchUsageError);

    QString error;
    const auto session = BatchSession::open(parser.positionalArguments().constFirst(), &error);
    // The engine's lines and the summary make way for a file written to standard output.
    const bool onStandardOutput = (!csvPath.isEmpty() && isStandardOutputTarget(csvPath)) ||
                                  (!netcdfPath.isEmpty() && isStandardOutputTarget(netcdfPath));
    if (!session ||
        (!csvPath.isEmpty() && !checkNotAnInput(session->document(), csvPath, &error)) ||
        (!netcdfPath.isEmpty() && !checkNotAnInput(session->document(), netcdfPath, &error)) ||
        !session->readResults(parser.isSet(run), onStandardOutput ? stderr : stdout, &error))
        return reportFailure(error);
    if (!applyCellOption(parser.value(cell), session->results().runResults(), &error))
        return reportFailure(QStringLiteral("export: %1").arg(error), BatchUsageError);
    const BatchResults& results = session->results();
    const uint32_t rows = results.simulationData().nRowsOfData;

    if (!csvPath.isEmpty()) {
        QByteArray comment;
        if (parser.isSet(provenance)) {
            const auto kept = session->results().runResults().run();
            const std::optional<QJsonObject> manifest =
                kept && kept->folder ? RunProvenance::read(kept->folder->path(), &error)
                                     : std::nullopt;
            if (!manifest)
                return reportFailure(QStringLiteral("export: --provenance: %1").arg(error));
            comment = RunProvenance::csvComment(*manifest);
        }
        SafeFile file(csvPath);
        if (!file.open() || !file.write(comment) || !writeResultsCsv(results, file, &error) ||
            !file.commit())
            return reportFailure(QStringLiteral("%1: %2").arg(csvPath, file.reason()));
        const QString cells = results.simulationData().cells.description();
        reportWritten(csvPath,
                      QStringLiteral("Wrote %1 rows%2 to %3\n")
                          .arg(rows)
                          .arg(cells.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cells))
                          .arg(csvPath));
    }
    if (!netcdfPath.isEmpty()) {
        if (!exportRunNetcdf(session->results().runResults(), netcdfPath, commandText(arguments),
                             &error))
            return reportFailure(error);
        reportWritten(netcdfPath,
                      QStringLiteral("Wrote %1 rows to %2\n").arg(rows).arg(netcdfPath));
    }
    return BatchSucceeded;
}

} // namespace sorvane
