/*
 * Exports a run's results to a NetCDF-4 file. writeResultsNetcdf checks the source, has Writer
 * build the file at a temporary path and commits it to its final name at the end. Writer first
 * defines the dimensions, variables and attributes, then ends the definitions and puts the
 * coordinates and the outputs. NetcdfSlabs cuts the sweep's rows into the slabs in which the
 * outputs are written. A run with one value a row takes them from the value table; a grid of
 * several cells is read again from the results file on a second thread.
 */
#include "results/ResultsNetcdf.h"

#include "common/ReplacedByRename.h"
#include "results/NetcdfFile.h"
#include "results/NetcdfNames.h"
#include "results/NetcdfSlabs.h"
#include "results/ReadOnlyFile.h"
#include "results/ResultsCellReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <future>
#include <netcdf.h>

namespace sorvane {

namespace {

// About a mebibyte of floats a chunk: large enough that the compressor and the library's per
// chunk work cost little, small enough that a buffer per output stays small.
constexpr std::size_t chunkValues = std::size_t(1) << 18;
// A grid's cells are read for every output at once, into two sets of buffers (one read while the
// other is written): with many outputs the chunks get smaller, so the buffers stay within this
// many values a set.
constexpr std::size_t cellBufferValues = std::size_t(1) << 24;

const QString dayName = QStringLiteral("day");
const QString timeName = QStringLiteral("time");
const QString rowName = QStringLiteral("cell_row");
const QString columnName = QStringLiteral("cell_column");

QString lastPart(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

QString withSlash(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// Numbers do not come here, since define stores them as doubles; toString would give an empty text
// for them.
QString jsonText(const QJsonValue& value) {
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    return value.toString();
}

// Builds one file, once: define appends the ids that the later steps use, so a second write on the
// same object would mix them. It refers to the source without copying it, and check has to pass
// before write is called.
class Writer {
public:
    Writer(const ResultsNetcdfSource& source)
        : source_(source), variables_(source.independent->variables), outputs_(*source.dependent),
          data_(*source.data), cells_(std::size_t(source.gridRows) * source.gridColumns) {}

    bool check(QString* error) const {
        auto fail = [&](const QString& reason) {
            if (error)
                *error = reason;
            return false;
        };
        if (!data_.isComplete())
            return fail(QStringLiteral("The results are not complete."));
        // Outputs and table columns share the index j in the steps below, so their counts must
        // agree.
        if (variables_.empty() || data_.nColumns != outputs_.size() || data_.nRowsOfData == 0)
            return fail(QStringLiteral("There are no results to export."));
        // The rows must fill the whole sweep: two steppers of 3 and 4 values and 365 days need 3 ×
        // 4 × 365 = 4380 rows.
        uint64_t rows = 1;
        for (const IndependentVariable& variable : variables_)
            rows *= variable.stridesPerCycle();
        if (rows != data_.nRowsOfData)
            return fail(QStringLiteral("The results' rows do not make a whole sweep."));
        if (cells_ == 0)
            return fail(QStringLiteral("The grid has no cells."));
        return true;
    }

    bool write(const QString& path, QString* error) {
        if (!file_.create(path)) {
            *error = file_.reason();
            return false;
        }
        // The calls that define and put coordinates are not checked one by one; failed() is asked
        // before the outputs and again after closing, as close can fail too.
        define();
        file_.endDefinitions();
        putCoordinates();
        if (!file_.failed() && !putOutputs(error))
            return false;
        if (!file_.close() && error)
            *error = file_.reason();
        return !file_.failed();
    }

private:
    void define() {
        // The fixed names are reserved first, so a stepper or an output called "day" cannot take
        // one of them.
        NetcdfNameSet names;
        for (const QString& fixed : {dayName, timeName, rowName, columnName})
            names.reserve(fixed);
        // The last variable is the day and the ones before it are steppers. check has refused an
        // empty list, so the subtraction cannot wrap.
        const std::size_t steppers = variables_.size() - 1;
        for (std::size_t i = 0; i < steppers; ++i) {
            const QString& portPath = variables_[i].name();
            const QString name = names.take(netcdfName(portPath));
            const int dimension = file_.defineDimension(name, variables_[i].stridesPerCycle());
            const int variable = file_.defineVariable(name, NC_FLOAT, {dimension});
            file_.putText(variable, QStringLiteral("long_name"), portPath);
            file_.putText(variable, QStringLiteral("port_path"), portPath);
            dimensions_.push_back(dimension);
            coordinates_.push_back(variable);
        }
        const int day = file_.defineDimension(dayName, variables_.back().stridesPerCycle());
        dimensions_.push_back(day);
        coordinates_.push_back(file_.defineVariable(dayName, NC_FLOAT, {day}));
        file_.putText(coordinates_.back(), QStringLiteral("long_name"),
                      QStringLiteral("day of the year"));
        time_ = file_.defineVariable(timeName, NC_DOUBLE, {day});
        file_.putText(time_, QStringLiteral("standard_name"), timeName);
        file_.putText(time_, QStringLiteral("long_name"), timeName);
        // The units text carries no zone, so the start is given in UTC: midnight in a zone two
        // hours ahead becomes 22:00:00 of the day before.
        file_.putText(time_, QStringLiteral("units"),
                      QStringLiteral("days since ") + source_.startDate.toUTC().toString(
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        file_.putText(time_, QStringLiteral("calendar"), QStringLiteral("standard"));

        // NetCDF varies the last dimension fastest, so the order here has to be that of the
        // buffers: steppers, day, then the row and column of a cell.
        std::vector<int> outputDimensions = dimensions_;
        if (cells_ > 1) {
            gridRows_ = file_.defineDimension(rowName, source_.gridRows);
            gridColumns_ = file_.defineDimension(columnName, source_.gridColumns);
            rowVariable_ = file_.defineVariable(rowName, NC_INT, {gridRows_});
            file_.putText(rowVariable_, QStringLiteral("long_name"),
                          QStringLiteral("grid cell row: the first coordinate of a cell"));
            columnVariable_ = file_.defineVariable(columnName, NC_INT, {gridColumns_});
            file_.putText(columnVariable_, QStringLiteral("long_name"),
                          QStringLiteral("grid cell column: the second coordinate of a cell"));
            outputDimensions.push_back(gridRows_);
            outputDimensions.push_back(gridColumns_);
        }

        std::vector<std::size_t> rowShape;
        for (const IndependentVariable& variable : variables_)
            rowShape.push_back(variable.stridesPerCycle());
        // On a grid each output has its own buffer, so the slab shrinks as outputs grow: up to 64
        // outputs keep 2^18 values, while 128 get 2^24 / 128 = 2^17. The floor of 1 keeps the
        // division from a zero divisor.
        const std::size_t outputs = std::max<std::size_t>(outputs_.size(), 1);
        slabs_.emplace(rowShape, cells_,
                       cells_ > 1 ? std::min(chunkValues, cellBufferValues / outputs)
                                  : chunkValues);
        std::vector<std::size_t> chunks = slabs_->chunkShape();
        if (cells_ > 1) {
            chunks.push_back(source_.gridRows);
            chunks.push_back(source_.gridColumns);
        }
        const QStringList& labels = data_.responseVariableLabels;
        // The ids are pushed in column order, so outputVariables_[j] belongs to column j of the
        // values.
        for (std::size_t j = 0; j < outputs_.size(); ++j) {
            const QString portPath = withSlash(outputs_[j].name());
            const QString label = qsizetype(j) < labels.size() && !labels[j].isEmpty()
                                      ? labels[j]
                                      : lastPart(portPath);
            const int variable =
                file_.defineVariable(names.take(netcdfName(label), netcdfName(portPath)), NC_FLOAT,
                                     outputDimensions, chunks);
            file_.putText(variable, QStringLiteral("long_name"), label);
            file_.putText(variable, QStringLiteral("port_path"), portPath);
            file_.putText(variable, QStringLiteral("coordinates"), timeName);
            outputVariables_.push_back(variable);
        }

        file_.putText(NC_GLOBAL, QStringLiteral("Conventions"), QStringLiteral("CF-1.10"));
        file_.putText(NC_GLOBAL, QStringLiteral("title"), source_.title);
        file_.putText(NC_GLOBAL, QStringLiteral("history"), source_.history);
        // Attributes have a name space apart from the variables, hence a set of their own; the
        // prefix keeps provenance keys away from title and history.
        NetcdfNameSet attributes;
        for (const auto& [key, value] : source_.provenance) {
            const QString name = attributes.take(QStringLiteral("provenance_") + netcdfName(key));
            if (value.isDouble())
                file_.putDouble(NC_GLOBAL, name, value.toDouble());
            else
                file_.putText(NC_GLOBAL, name, jsonText(value));
        }
    }

    void putCoordinates() {
        for (std::size_t i = 0; i < variables_.size(); ++i) {
            const IndependentVariable& variable = variables_[i];
            std::vector<float> values(variable.stridesPerCycle());
            for (uint32_t k = 0; k < values.size(); ++k)
                values[k] = variable.value(k);
            file_.putAll(coordinates_[i], values.data());
        }
        // Time counts from the start date and so begins at 0 whatever day of the year the sweep
        // starts on: a step of 7 gives 0, 7, 14.
        const IndependentVariable& day = variables_.back();
        std::vector<double> days(day.stridesPerCycle());
        for (std::size_t k = 0; k < days.size(); ++k)
            days[k] = double(k) * double(day.step());
        file_.putAll(time_, days.data());
        if (cells_ > 1) {
            std::vector<int> rows(source_.gridRows), columns(source_.gridColumns);
            for (std::size_t k = 0; k < rows.size(); ++k)
                rows[k] = int(k);
            for (std::size_t k = 0; k < columns.size(); ++k)
                columns[k] = int(k);
            file_.putAll(rowVariable_, rows.data());
            file_.putAll(columnVariable_, columns.data());
        }
    }

    bool putOutputs(QString* error) {
        return cells_ > 1 ? putCellOutputs(error) : putTableOutputs(error);
    }

    std::vector<std::size_t> withGrid(std::vector<std::size_t> shape, std::size_t height,
                                      std::size_t width) const {
        if (cells_ > 1) {
            shape.push_back(height);
            shape.push_back(width);
        }
        return shape;
    }

    // One value a row, straight from the value table, a column at a time.
    bool putTableOutputs(QString* error) {
        std::vector<float> buffer(slabs_->largestSlabRows());
        const uint32_t columns = data_.nColumns;
        for (uint64_t first = 0; first < data_.nRowsOfData;) {
            const std::size_t rows = slabs_->slabRows(first);
            const auto start = slabs_->start(first);
            const auto count = slabs_->count(first);
            for (uint32_t j = 0; j < columns; ++j) {
                // The table is stored row by row, so one column is gathered with a stride. With 3
                // columns, first = 2 and j = 1, the values come from places 7, 10, 13.
                const float* value = data_.values.data() + first * columns + j;
                for (std::size_t r = 0; r < rows; ++r, value += columns)
                    buffer[r] = *value;
                if (!file_.putSlab(outputVariables_[j], start, count, buffer.data())) {
                    *error = file_.reason();
                    return false;
                }
            }
            first += rows;
        }
        return true;
    }

    // Every cell's value, read from the results file slab by slab: the next slab is read on
    // another thread while the library compresses and writes this one, so the export takes about
    // the longer of the two rather than their sum.
    bool putCellOutputs(QString* error) {
        ReadOnlyFile results;
        if (!results.open(source_.resultsPath, error))
            return false;
        const uint32_t columns = data_.nColumns;
        ResultsCellReader reader(results, uint32_t(variables_.size()) + 1, columns,
                                 source_.gridRows, source_.gridColumns);
        // Each output has a stretch of slabValues floats in a half: with 1000 rows of 12 cells,
        // output 2 starts at 24000. The stretch fits the largest slab, so a shorter one leaves the
        // rest unused.
        const std::size_t slabValues = slabs_->largestSlabRows() * cells_;
        std::vector<float> storage[2] = {std::vector<float>(slabValues * columns),
                                         std::vector<float>(slabValues * columns)};
        auto outputsOf = [&](int half) {
            std::vector<float*> out;
            for (uint32_t j = 0; j < columns; ++j)
                out.push_back(storage[half].data() + j * slabValues);
            return out;
        };
        const std::vector<float*> out[2] = {outputsOf(0), outputsOf(1)};
        QString readError;
        // readRows is told how many rows to read but not where, so the slabs must be asked for in
        // file order and one at a time. first and half are captured by value because they are gone
        // once readSlab returns. readError needs no lock, as it is read after get() has seen that
        // task end.
        auto readSlab = [&](uint64_t first, int half) {
            return std::async(std::launch::async, [&, first, half] {
                return reader.readRows(uint32_t(slabs_->slabRows(first)), out[half], &readError);
            });
        };

        int half = 0;
        std::future<bool> next = readSlab(0, half);
        for (uint64_t first = 0; first < data_.nRowsOfData;) {
            // get() waits for the slab and leaves the future invalid, so next is valid later in
            // the round just when another read was started.
            if (!next.get()) {
                *error = readError;
                return false;
            }
            // The halves alternate 0, 1, 0: the coming slab goes into the half that is not being
            // written. Starting it before the writes is what lets both run together.
            const uint64_t following = first + slabs_->slabRows(first);
            if (following < data_.nRowsOfData)
                next = readSlab(following, 1 - half);
            const auto start = withGrid(slabs_->start(first), 0, 0);
            const auto count =
                withGrid(slabs_->count(first), source_.gridRows, source_.gridColumns);
            for (uint32_t j = 0; j < columns; ++j)
                if (!file_.putSlab(outputVariables_[j], start, count, out[half][j])) {
                    *error = file_.reason();
                    // The running read still uses the reader and buffers of this function, so it
                    // must end before they do.
                    if (next.valid())
                        next.wait();
                    return false;
                }
            first = following;
            half = 1 - half;
        }
        return true;
    }

    const ResultsNetcdfSource& source_;
    const std::vector<IndependentVariable>& variables_;
    const std::vector<DependentVariable>& outputs_;
    const SimulationData& data_;
    const std::size_t cells_;
    NetcdfFile file_;
    std::optional<NetcdfSlabs> slabs_;
    // The ids of the steppers in sweep order, then the day's; coordinates_ runs parallel to it.
    std::vector<int> dimensions_;
    std::vector<int> coordinates_;
    std::vector<int> outputVariables_;
    int time_ = -1;
    // The four grid ids stay -1 when there is one cell.
    int gridRows_ = -1;
    int gridColumns_ = -1;
    int rowVariable_ = -1;
    int columnVariable_ = -1;
};

} // namespace

bool writeResultsNetcdf(const ResultsNetcdfSource& source, const QString& path, QString* error) {
    // A local reason lets the steps below write to it even when the caller passed no error.
    QString reason;
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // The pointers are tested first because Writer's constructor follows them.
    if (!source.independent || !source.dependent || !source.data)
        return fail(QStringLiteral("There are no results to export."));
    Writer writer(source);
    if (!writer.check(&reason))
        return fail(reason);
    ReplacedByRename target(path);
    if (!target.prepare(&reason))
        return fail(reason);
    if (!writer.write(target.temporaryPath(), &reason))
        return fail(QStringLiteral("Could not write %1: %2").arg(path, reason));
    if (!target.commit(&reason))
        return fail(reason);
    return true;
}

} // namespace sorvane
