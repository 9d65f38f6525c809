// The NetCDF export read back through the NetCDF library itself, value by value against the CSV
// export of the same run and the engine's own output files.
#include "BatchTestSupport.h"
#include "NetcdfFixture.h"

#include "common/NumberText.h"
#include "run/RunFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <netcdf.h>
#include <sys/stat.h>

#include <vector>

namespace sorvane {
namespace {

using test::BatchRun;
using test::csvLines;
using test::describe;
using test::GridSweep;
using test::runBatch;

// Spaces around the text are dropped before it is parsed. A text that is not a whole number
// literal fails the test, is shown in the failure and counts as 0, so the caller's comparison
// still runs.
float number(const QString& text) {
    const auto value = parseWholeFloat(text.trimmed());
    EXPECT_TRUE(value.has_value()) << text.toStdString();
    return value.value_or(0.0f);
}

// A NetCDF file opened for reading; every failed call fails the test.
class NetcdfReader {
public:
    // A file that does not open is recorded as a failure but does not end the test, as the fatal
    // ASSERT macros cannot be used in a constructor.
    explicit NetcdfReader(const QString& path) {
        EXPECT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id_), NC_NOERR)
            << path.toStdString();
    }
    ~NetcdfReader() {
        // An id still at -1 was never opened, so there is nothing to close.
        if (id_ >= 0)
            nc_close(id_);
    }
    // A name that is not found fails the test and gives -1. That is also the value of NC_GLOBAL,
    // so a text() or number() call with it then looks at the file's own attributes.
    int variable(const char* name) const {
        int variable = -1;
        EXPECT_EQ(nc_inq_varid(id_, name, &variable), NC_NOERR) << name;
        return variable;
    }
    // The names come in the order the variable declares them, slowest varying first, so comparing
    // the lists also checks the layout that values() relies on.
    std::vector<std::string> dimensions(const char* name) const {
        int count = 0;
        int ids[NC_MAX_VAR_DIMS];
        nc_inq_varndims(id_, variable(name), &count);
        nc_inq_vardimid(id_, variable(name), ids);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // NC_MAX_NAME does not count the terminating null, hence the extra byte.
            char dimension[NC_MAX_NAME + 1] = {};
            nc_inq_dimname(id_, ids[i], dimension);
            names.emplace_back(dimension);
        }
        return names;
    }
    // Reads the whole variable as one flat array in the file's order, the last dimension fastest.
    // Its size is the product of the dimension lengths: 360 rows of 2 × 2 cells give 1440 values.
    template <typename T> std::vector<T> values(const char* name) const {
        const int id = variable(name);
        // Starting from 1 gives a variable without dimensions its single value.
        std::size_t total = 1;
        int count = 0;
        int ids[NC_MAX_VAR_DIMS];
        nc_inq_varndims(id_, id, &count);
        nc_inq_vardimid(id_, id, ids);
        for (int i = 0; i < count; ++i) {
            std::size_t length = 0;
            nc_inq_dimlen(id_, ids[i], &length);
            total *= length;
        }
        std::vector<T> values(total);
        int status;
        // The library converts from the stored type to the one asked for. Only float and double
        // compile here, since other types have no matching read call.
        if constexpr (std::is_same_v<T, float>)
            status = nc_get_var_float(id_, id, values.data());
        else
            status = nc_get_var_double(id_, id, values.data());
        EXPECT_EQ(status, NC_NOERR) << name;
        return values;
    }
    // An attribute of a variable (or of the file with NC_GLOBAL) as text.
    std::string text(int variable, const char* name) const {
        std::size_t length = 0;
        // A missing attribute is given as a text of its own instead of a failure, so the caller's
        // comparison shows what was absent.
        if (nc_inq_attlen(id_, variable, name, &length) != NC_NOERR)
            return "<none>";
        // The library writes no terminating null for a text attribute, so the string is sized from
        // the attribute's length beforehand.
        std::string text(length, '\0');
        nc_get_att_text(id_, variable, name, text.data());
        return text;
    }
    // The library converts numeric attributes to double, so an integer 4 and a real 1.5 are both
    // read through this one call.
    double number(int variable, const char* name) const {
        double value = -1;
        EXPECT_EQ(nc_get_att_double(id_, variable, name, &value), NC_NOERR) << name;
        return value;
    }

private:
    // Owned by this reader and closed by its destructor, so a reader stays a local of its test and
    // is not copied.
    int id_ = -1;
};

// Splits an engine output file into one entry a row and one field a cell. Empty lines are skipped,
// so the final newline adds no row. A file that cannot be read gives no lines, which the callers'
// size checks catch.
std::vector<QStringList> outputFile(const QString& path) {
    std::vector<QStringList> lines;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        lines.push_back(line.split('\t'));
    return lines;
}

// Both exports come from one command and so from one run. The CSV row number then locates the
// matching coordinates and cells in the NetCDF arrays, and the engine's own files confirm the
// single cells that the CSV only holds as sums.
TEST(BatchNetcdf, AGridSweepReadsBackWithEveryCellsValue) {
    GridSweep sweep;
    const QString nc = sweep.examples.path("sweep.nc");
    const QString csv = sweep.examples.path("sweep.csv");
    const BatchRun run =
        runBatch({"export", sweep.document, "--netcdf", nc, "--csv", csv, "--run"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.contains("Wrote 360 rows to " + nc)) << describe(run);

    const std::vector<QStringList> rows = csvLines(csv);
    // The extra line is the CSV's header.
    ASSERT_EQ(rows.size(), size_t(GridSweep::rows) + 1);
    ASSERT_EQ(rows[0].join(','), "/World/Soil/rain,/World/Soil/boost,day,World/Soil/available,"
                                 "World/Yield/yield,World/Harvest/grain");
    const auto available = outputFile(sweep.examples.path("field-available.txt"));
    const auto yield = outputFile(sweep.examples.path("field-yield.txt"));
    ASSERT_EQ(available.size(), size_t(GridSweep::rows));
    ASSERT_EQ(yield.size(), size_t(GridSweep::rows));

    NetcdfReader file(nc);
    // Swept ports come first, then the day, then the two cell dimensions. A port path becomes a
    // dimension name by losing its first slash and turning the others into underscores.
    const std::vector<std::string> dimensions{"World_Soil_rain", "World_Soil_boost", "day",
                                              "cell_row", "cell_column"};
    const char* outputs[] = {"available", "yield", "grain"};
    for (const char* output : outputs)
        EXPECT_EQ(file.dimensions(output), dimensions) << output;
    const auto rain = file.values<float>("World_Soil_rain");
    const auto boost = file.values<float>("World_Soil_boost");
    const auto day = file.values<float>("day");
    const auto time = file.values<double>("time");
    ASSERT_EQ(rain.size(), size_t(GridSweep::rainValues));
    ASSERT_EQ(boost.size(), size_t(GridSweep::boostValues));
    ASSERT_EQ(day.size(), size_t(GridSweep::days));
    ASSERT_EQ(time.size(), day.size());
    EXPECT_EQ(file.values<float>("cell_row"), std::vector<float>({0, 1}));
    EXPECT_EQ(file.values<float>("cell_column"), std::vector<float>({0, 1}));
    std::vector<std::vector<float>> values;
    for (const char* output : outputs)
        values.push_back(file.values<float>(output));

    // Cell c of a group (first coordinate fastest) in the file's [cell_row][cell_column].
    const auto at = [](int c) { return size_t((c % 2) * 2 + c / 2); };
    // Set once a row's first two cells of available water differ. If all cells were alike, the
    // comparisons below would pass in whatever order the cells were written.
    bool cellsDiffer = false;
    for (int r = 0; r < GridSweep::rows; ++r) {
        const QStringList& line = rows[size_t(r) + 1];
        // Rows count with the day fastest, then boost, then rain. With 3 boost values and 10 days,
        // row 47 would be rain 47 / 30 = 1, boost (47 / 10) % 3 = 1 and day 47 % 10 = 7.
        const int i = r / (GridSweep::boostValues * GridSweep::days);
        const int k = (r / GridSweep::days) % GridSweep::boostValues;
        const int d = r % GridSweep::days;
        ASSERT_EQ(rain[size_t(i)], number(line[0])) << r;
        ASSERT_EQ(boost[size_t(k)], number(line[1])) << r;
        ASSERT_EQ(day[size_t(d)], number(line[2])) << r;
        ASSERT_EQ(time[size_t(d)], double(d)) << r; // one report a day
        for (size_t j = 0; j < values.size(); ++j) {
            // The leading dimensions run in the CSV's row order, so the four cells of row r start
            // at r * 4: row 5 has values 20 to 23.
            const float* cells = values[j].data() + size_t(r) * 4;
            // The CSV holds each group's sum, added up in the file's cell order.
            float sum = 0.0f;
            // The order matters because float addition rounds at each step and the comparison
            // below is exact. Cells 0, 1, 2, 3 are taken from offsets 0, 2, 1, 3.
            for (int c = 0; c < 4; ++c)
                sum += cells[at(c)];
            // The first three CSV columns are the coordinates, so output j is in column 3 + j.
            ASSERT_EQ(sum, number(line[3 + qsizetype(j)])) << "row " << r << " " << outputs[j];
        }
        // The output files' cells, first coordinate fastest, each at [first][second].
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(values[0][size_t(r) * 4 + at(c)], number(available[size_t(r)][c])) << r;
            ASSERT_EQ(values[1][size_t(r) * 4 + at(c)], number(yield[size_t(r)][c])) << r;
        }
        cellsDiffer = cellsDiffer || values[0][size_t(r) * 4] != values[0][size_t(r) * 4 + 1];
    }
    EXPECT_TRUE(cellsDiffer);
    // The initialisation rows give cell { 1, 0 } 60 and { 0, 1 } 120 of soil water, which the
    // available water starts from on the first day of the first run.
    EXPECT_EQ(values[0][1 * 2 + 0], 60.0f);
    // Both indices are written out without the helper above, so a mistake in its mapping cannot
    // hide a swapped row and column.
    EXPECT_EQ(values[0][0 * 2 + 1], 120.0f);

    EXPECT_EQ(file.text(file.variable("yield"), "long_name"), "yield");
    EXPECT_EQ(file.text(file.variable("yield"), "port_path"), "/World/Yield/yield");
    EXPECT_EQ(file.text(file.variable("World_Soil_rain"), "long_name"), "/World/Soil/rain");
    // The origin in the units is what gives the plain day counts checked above their dates: 0 is
    // the first of May.
    EXPECT_EQ(file.text(file.variable("time"), "units"), "days since 2001-05-01 00:00:00");
    EXPECT_EQ(file.text(file.variable("time"), "standard_name"), "time");
    EXPECT_EQ(file.text(NC_GLOBAL, "Conventions"), "CF-1.10");
    EXPECT_EQ(file.text(NC_GLOBAL, "title"), "grid-sweep.sorvane");
    EXPECT_NE(file.text(NC_GLOBAL, "history").find("sorvane-batch export "), std::string::npos);
}

// Without a grid there are no cell dimensions, so value r of an output is simply line r + 1 of the
// CSV, with no sums or cell order between them.
TEST(BatchNetcdf, ASweepWithoutAGridHoldsTheCsvValues) {
    test::ExampleCopy examples;
    const QString nc = examples.path("crop.nc");
    const QString csv = examples.path("crop.csv");
    const BatchRun run = runBatch(
        {"export", examples.path("crop-sweep.sorvane"), "--run", "--csv", csv, "--netcdf", nc});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const std::vector<QStringList> rows = csvLines(csv);
    NetcdfReader file(nc);
    EXPECT_EQ(file.dimensions("biomass"),
              std::vector<std::string>({"World_Crop_rate", "World_Crop_capacity", "day"}));
    const char* outputs[] = {"biomass", "leafArea", "intercepted"};
    for (int j = 0; j < 3; ++j) {
        const auto values = file.values<float>(outputs[j]);
        // Must hold before the loop, which uses the value's index to pick the CSV line.
        ASSERT_EQ(values.size() + 1, rows.size());
        for (size_t r = 0; r < values.size(); ++r)
            ASSERT_EQ(values[r], number(rows[r + 1][3 + j])) << outputs[j] << " row " << r;
    }
}

// The run's manifest is replaced by one with a text, an integer, a real number, a list and a key
// with a space, to see how each becomes an attribute.
TEST(BatchNetcdf, TheRunsManifestBecomesAttributes) {
    GridSweep sweep;
    ASSERT_EQ(runBatch({"run", sweep.document}).exitCode, 0);
    // The engine keeps its manifest beside the results file.
    const QString manifest =
        QFileInfo(test::lastRunResultsPath(sweep.document)).dir().filePath("run.json");
    QFile file(manifest);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"documentSha256": "9f2c", "threads": 4, "seconds": 1.5,
                   "command": ["sorvane-batch", "run"], "host name": "lab-7"})");
    // Closing flushes the text to disk before the batch program reads it.
    file.close();
    const QString nc = sweep.examples.path("sweep.nc");
    // There is no --run here, as a new run would write its own manifest over this one.
    const BatchRun run = runBatch({"export", sweep.document, "--netcdf", nc});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    NetcdfReader read(nc);
    EXPECT_EQ(read.text(NC_GLOBAL, "provenance_documentSha256"), "9f2c");
    EXPECT_EQ(read.number(NC_GLOBAL, "provenance_threads"), 4.0);
    EXPECT_EQ(read.number(NC_GLOBAL, "provenance_seconds"), 1.5);
    // A list has no attribute type of its own and is kept as compact JSON text.
    EXPECT_EQ(read.text(NC_GLOBAL, "provenance_command"), R"(["sorvane-batch","run"])");
    EXPECT_EQ(read.text(NC_GLOBAL, "provenance_host_name"), "lab-7");

    // A manifest that is not one is named, and nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The object breaks off after its key, so it does not parse as JSON.
    file.write("{\"documentSha256\": ");
    file.close();
    const QString other = sweep.examples.path("other.nc");
    const BatchRun refused = runBatch({"export", sweep.document, "--netcdf", other});
    EXPECT_EQ(refused.exitCode, 1) << describe(refused);
    EXPECT_TRUE(refused.err.contains(manifest)) << describe(refused);
    EXPECT_FALSE(QFile::exists(other));
}

TEST(BatchNetcdf, ATargetThatIsNotARegularFileIsRefusedByName) {
    GridSweep sweep;
    ASSERT_EQ(runBatch({"run", sweep.document}).exitCode, 0);
    const QString fifo = sweep.examples.path("pipe.nc");
    // Nothing reads from this FIFO, so an export that opened it for writing in the usual way would
    // wait for a reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = sweep.examples.path("folder.nc");
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString target;
        QString kind;
    } cases[] = {{fifo, "a FIFO"}, {folder, "a folder"}, {"/dev/null", "a device"}};
    for (const auto& c : cases) {
        const BatchRun run = runBatch({"export", sweep.document, "--netcdf", c.target});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(c.target) && run.err.contains(c.kind)) << describe(run);
    }
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // The pattern matches hidden files with .nc. inside the name, such as .pipe.nc.x1, so a
    // refused export must not leave a temporary file of that form.
    EXPECT_EQ(QDir(sweep.examples.path("")).entryList({".*.nc.*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The export is made to fail on a late row, when most of the data has already been read, and must
// leave the folder as it found it.
TEST(BatchNetcdf, AFailedExportLeavesTheOldFileAndNoTemporaryFile) {
    GridSweep sweep;
    ASSERT_EQ(runBatch({"run", sweep.document}).exitCode, 0);
    // One cell's value of one row goes missing: the CSV's sums read on, but the cells cannot.
    const QString results = test::lastRunResultsPath(sweep.document);
    QFile file(results);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Drops the last cell and puts a closing brace back, so a line ending in "3, 4}" ends in "3}".
    const qsizetype cut = lines[200].lastIndexOf(", ");
    // Without a separator the index is -1 and no cell would be removed, so the test stops here.
    ASSERT_GT(cut, 0);
    lines[200] = lines[200].left(cut) + "}";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    const QString nc = sweep.examples.write("sweep.nc", "an older export");
    const BatchRun run = runBatch({"export", sweep.document, "--netcdf", nc});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("at row 199")) << describe(run);
    QFile old(nc);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "an older export");
    EXPECT_EQ(QDir(sweep.examples.path("")).entryList({".*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A command line that lacks a target exits with 2, where the exports refused in the tests above
// exit with 1.
TEST(BatchNetcdf, WithoutEitherTargetTheCommandSaysWhatIsNeeded) {
    test::ExampleCopy examples;
    const BatchRun run = runBatch({"export", examples.path("pump.sorvane")});
    EXPECT_EQ(run.exitCode, 2) << describe(run);
    EXPECT_TRUE(run.err.contains("--netcdf FILE")) << describe(run);
}

} // namespace
} // namespace sorvane
