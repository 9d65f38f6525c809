/*
 * Walks a settings reading for the values a run must refuse, and in a separate pass for those it
 * takes in a way worth telling, and turns both into located, translated messages. Checker does not
 * stop at the first refusal: it adds a problem and goes on, but skips rules that compare values
 * when one of them could not be read. Hinter makes its own tests and does not rely on the
 * checker's result. File name limits and port lookups are separate functions, and Checker uses the
 * first of them too.
 */
#include "document/SettingsCheck.h"

#include "common/NumberText.h"
#include "document/SettingKeys.h"
#include "document/SettingsRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace sorvane {
namespace {

QString tr(const char* text) {
    // The context string is part of the key under which translations are found; changing it would
    // detach the existing ones. Without a translation the source text itself comes back.
    return QCoreApplication::translate("SettingsCheck", text);
}

QString stepCount(double steps) {
    // Nine significant digits show a count such as 268435456 in full; larger ones may turn to
    // exponent form, so 1e9 reads "1e+09".
    const QString number = QString::number(steps, 'g', 9);
    return steps == 1.0 ? tr("1 step") : tr("%1 steps").arg(number);
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The largest width or height of the grid.
constexpr uint32_t maxGridSide = 1u << 31;
// The most simulation steps between two reported rows.
constexpr float maxReportStep = float(1u << 28);

bool isWhole(float value, double minimum, double maximum) {
    // The finite test comes first because infinity equals its own floor. The bounds are inclusive
    // and compared as double, which holds every float and every 32-bit integer exactly.
    return std::isfinite(value) && value == std::floor(value) && double(value) >= minimum &&
           double(value) <= maximum;
}

// The run's length in days: 0 runs one day.
double daysRun(float runLength) {
    // Negative lengths pass through unchanged, so the caller has to rule them out first, as
    // runHints does.
    return runLength == 0.0f ? 1.0 : double(runLength);
}

// A field's name in messages: "Run length", or "The Start of stepper 1 (/World/Pump/rate)".
struct Field {
    QString key;
    // A row of 0 or above also tells Checker::number that this is a list cell, which changes the
    // wording of a message.
    int row = -1;
    QString column;
    QString name;
};

// Collects the problems of one reading. An instance serves one run: run() moves the collected
// problems out, and the grid size found on the way is kept for the coordinate checks.
class Checker {
public:
    explicit Checker(const SettingsReading& settings) : settings_(settings) {}

    // The order of calls is the order of the problems, and callers that refuse the first problem
    // depend on it. checkGrid must also come before checkInitializations, which reads the grid
    // size it stores. The three numbers are read before their ranges are tested, so an unreadable
    // Report step is listed ahead of a Steps per day of 0.
    std::vector<SettingProblem> run() {
        checkModel();
        checkStartDay();
        const auto stepsPerDay =
            number({SettingKeys::stepsPerDay, -1, {}, tr("Steps per day")}, settings_.stepsPerDay);
        const auto runLength =
            number({SettingKeys::runLength, -1, {}, tr("Run length")}, settings_.runLength);
        const auto reportStep =
            number({SettingKeys::reportStep, -1, {}, tr("Report step")}, settings_.reportStep);
        if (stepsPerDay)
            above0(SettingKeys::stepsPerDay, tr("Steps per day"), *stepsPerDay);
        if (runLength && *runLength < 0.0f)
            add(SettingKeys::runLength, -1, {},
                tr("Run length must be a number of 0 or above; it is “%1”.")
                    .arg(settings_.runLength.text));
        // The && keeps one value from being refused twice: a report step of -2.5 fails above0 and
        // is not tested for being whole as well.
        if (reportStep && above0(SettingKeys::reportStep, tr("Report step"), *reportStep))
            checkReportStep(*reportStep);
        checkGrid();
        checkOutputs();
        checkInitializations();
        checkSteppers();
        return std::move(problems_);
    }

private:
    void add(const QString& key, int row, const QString& column, const QString& message) {
        problems_.push_back({key, row, column, message});
    }

    void checkModel() {
        if (isBlank(settings_.modelPath))
            add(SettingKeys::modelPath, -1, {}, tr("No model is chosen."));
        else if (const auto problem = fileNameProblem(settings_.modelPath, tr("The model's name")))
            add(SettingKeys::modelPath, -1, {}, *problem);
    }

    void checkStartDay() {
        const QString key = SettingKeys::startDay;
        const QVariant& value = settings_.startDayValue;
        // A value held as a date is judged by its year in UTC. Anything else was parsed as text by
        // SettingsReading::of, so below it is enough to ask whether startDay came out valid. Blank
        // is tested before that, to say "not set" rather than "not a date".
        if (value.metaType().id() == QMetaType::QDateTime) {
            if (!isWritableDate(value.toDateTime()))
                add(key, -1, {}, tr("Start day must lie in the years 1 to 9999 in UTC."));
        } else if (!value.isValid() || isBlank(recordText(value))) {
            add(key, -1, {}, tr("Start day is not set."));
        } else if (!settings_.startDay.isValid()) {
            add(key, -1, {},
                tr("Start day “%1” is not a date of the years 1 to 9999 in UTC.")
                    .arg(value.toString()));
        }
    }

    // A setting or a cell that must hold a finite number: that number.
    std::optional<float> number(const Field& field, const SettingNumber& value) {
        const bool cell = field.row >= 0;
        switch (value.kind) {
        case SettingNumber::Kind::Empty:
            add(field.key, field.row, field.column, tr("%1 is empty.").arg(field.name));
            return std::nullopt;
        case SettingNumber::Kind::NotANumber:
            add(field.key, field.row, field.column,
                tr("%1 “%2” is not a number.").arg(field.name, value.text.trimmed()));
            return std::nullopt;
        case SettingNumber::Kind::Number:
        case SettingNumber::Kind::NumberWithText:
            break;
        }
        // Text or a stored number may read as infinite when it lies beyond single precision. The
        // sign selects which limit the message names.
        if (!std::isfinite(value.value)) {
            // The largest value is named, so the user knows what would do.
            const float largest = std::numeric_limits<float>::max();
            const QString limit =
                value.value > 0 ? tr("the largest number allowed is %1").arg(floatText(largest))
                                : tr("the smallest number allowed is %1").arg(floatText(-largest));
            // The message for a cell names the row but does not quote the text; the one for a
            // plain setting quotes it.
            add(field.key, field.row, field.column,
                cell ? tr("%1 is too large: %2.").arg(field.name, limit)
                     : tr("%1 “%2” is too large: %3.").arg(field.name, value.text, limit));
            return std::nullopt;
        }
        return value.value;
    }

    bool above0(const QString& key, const QString& label, float value) {
        if (value > 0.0f)
            return true;
        // The label and value alone do not carry the text as typed, so it is looked up by key.
        // There are two choices here: a further setting passed to above0 would be quoted with the
        // report step's text unless it is added.
        const SettingNumber& number =
            key == SettingKeys::stepsPerDay ? settings_.stepsPerDay : settings_.reportStep;
        add(key, -1, {}, tr("%1 must be a number above 0; it is “%2”.").arg(label, number.text));
        return false;
    }

    void checkReportStep(float reportStep) {
        // The value is known to be finite and above 0 here. 2.5 is refused since its floor is 2,
        // while 268435456, the limit itself, still passes.
        if (reportStep != std::floor(reportStep) || reportStep > maxReportStep)
            add(SettingKeys::reportStep, -1, {},
                tr("Report step must be a whole number of steps; it is “%1”.")
                    .arg(settings_.reportStep.text));
    }

    // Keeps the grid's width and height when both are sound.
    void checkGrid() {
        const QString key = SettingKeys::dimensions;
        const SettingPair& grid = settings_.grid;
        if (!grid.braced) {
            add(key, -1, {},
                tr("Dimensions “%1” is not of the form { width, height }.").arg(grid.text));
            return;
        }
        // Tests one side and reports it. An empty side, as the height in "{ 64 }", has no number
        // and is refused, unlike an empty cell coordinate, which counts as 0.
        const auto side = [&](const SettingNumber& value, const QString& name) -> bool {
            if (!value.hasNumber()) {
                add(key, -1, {},
                    tr("The grid's %1 in Dimensions “%2” is not a number.").arg(name, grid.text));
                return false;
            }
            // This also catches infinite values, since the sides do not go through number(). 0 and
            // 1.5 are refused; "64 cells" passes as 64.
            if (!isWhole(value.value, 1, maxGridSide)) {
                add(key, -1, {},
                    tr("The grid's %1 must be a whole number from 1 to %2; it is “%3”.")
                        .arg(name)
                        .arg(maxGridSide)
                        .arg(value.text.trimmed()));
                return false;
            }
            return true;
        };
        // Both sides are tested before they are combined, so that a bad width does not hide a bad
        // height.
        const bool width = side(grid.first, tr("width"));
        const bool height = side(grid.second, tr("height"));
        // The casts are exact: isWhole has proved both values whole and at most 2147483648, which
        // fits in 32 unsigned bits. If either side fails, gridSize_ stays unset and coordinates
        // are not held against a grid.
        if (width && height)
            gridSize_ = {uint32_t(grid.first.value), uint32_t(grid.second.value)};
    }

    // The row's name for messages: "stepper 1 (/World/Pump/rate)", or "stepper 1" without a port.
    static QString where(const QString& rowName, int row, const QString& portPath) {
        const QString port = portPath.trimmed();
        // Rows count from 0 in a SettingProblem but from 1 in messages, so row 0 of the steppers
        // reads "stepper 1".
        const QString numbered = QStringLiteral("%1 %2").arg(rowName).arg(row + 1);
        return port.isEmpty() ? numbered : QStringLiteral("%1 (%2)").arg(numbered, port);
    }

    void requirePort(const QString& list, const QString& rowName, int row, const QString& port) {
        if (isBlank(port))
            add(list, row, SettingKeys::portPath,
                tr("The Port of %1 %2 is empty.").arg(rowName).arg(row + 1));
    }

    std::optional<float> cellNumber(const QString& list, int row, const QString& column,
                                    const QString& title, const QString& rowWhere,
                                    const SettingNumber& value) {
        // The row index makes number() treat this as a cell. With the title "Start" and the place
        // "stepper 1 (/World/Pump/rate)" the field is named "The Start of stepper 1
        // (/World/Pump/rate)".
        return number({list, row, column, tr("The %1 of %2").arg(title, rowWhere)}, value);
    }

    void checkOutputs() {
        const QString list = SettingKeys::outputs;
        for (int r = 0; r < int(settings_.outputs.size()); ++r) {
            const SettingsReading::Output& output = settings_.outputs[std::size_t(r)];
            // A row without a file only asks for nothing, and is passed over by the run.
            if (isBlank(output.outputPath))
                continue;
            // An empty port is refused only once a file is given, because rows without one have
            // been skipped above. The loop goes on after a missing port, so the file name is still
            // checked.
            requirePort(list, tr("output"), r, output.portPath);
            const QString what =
                tr("The Output file of %1").arg(where(tr("output"), r, output.portPath));
            if (const auto problem = fileNameProblem(output.outputPath, what))
                add(list, r, SettingKeys::outputPath, *problem);
        }
    }

    void checkCoordinates(int r, const QString& rowWhere, const SettingPair& pair) {
        const QString list = SettingKeys::initializations;
        const QString column = SettingKeys::coordinates;
        // No coordinates at all is the first cell.
        if (isBlank(pair.text))
            return;
        if (!pair.braced) {
            add(list, r, column,
                tr("The Coordinates of %1, “%2”, are not of the form { x, y }.")
                    .arg(rowWhere, pair.text));
            return;
        }
        // The limits are side lengths, so a grid of 64 by 32 allows x from 0 to 63 and y from 0 to
        // 31. The 0 used without a grid is never compared, since the range test asks for gridSize_
        // first.
        const std::pair<const SettingNumber*, uint32_t> axes[] = {
            {&pair.first, gridSize_ ? gridSize_->first : 0},
            {&pair.second, gridSize_ ? gridSize_->second : 0}};
        const QString names[] = {tr("x"), tr("y")};
        for (int axis = 0; axis < 2; ++axis) {
            const SettingNumber& value = *axes[axis].first;
            // Text that is no number is refused even when the grid is unknown. The continue leaves
            // just this axis, so a bad x does not keep y from being checked.
            if (value.kind == SettingNumber::Kind::NotANumber) {
                add(list, r, column,
                    tr("The %1 coordinate of %2 “%3” is not a number.")
                        .arg(names[axis], rowWhere, value.text.trimmed()));
                continue;
            }
            // An empty coordinate reads as 0; a grid that is itself refused is not held against it.
            if (gridSize_ && !isWhole(value.value, 0, double(axes[axis].second) - 1.0))
                add(list, r, column,
                    tr("The %1 coordinate of %2 must be a whole number from 0 to %3; it is "
                       "“%4”.")
                        .arg(names[axis], rowWhere)
                        .arg(axes[axis].second - 1)
                        .arg(value.isEmpty() ? QStringLiteral("0") : value.text.trimmed()));
        }
    }

    void checkInitializations() {
        const QString list = SettingKeys::initializations;
        for (int r = 0; r < int(settings_.initializations.size()); ++r) {
            const SettingsReading::Initialization& row = settings_.initializations[std::size_t(r)];
            const QString rowWhere = where(tr("initialization"), r, row.portPath);
            requirePort(list, tr("initialization"), r, row.portPath);
            // Coordinates may be left out, but the Value may not: cellNumber refuses an empty one.
            checkCoordinates(r, rowWhere, row.coordinates);
            cellNumber(list, r, SettingKeys::value, tr("Value"), rowWhere, row.value);
        }
    }

    void checkSteppers() {
        const QString list = SettingKeys::steppers;
        for (int r = 0; r < int(settings_.steppers.size()); ++r) {
            const SettingsReading::Stepper& row = settings_.steppers[std::size_t(r)];
            const QString rowWhere = where(tr("stepper"), r, row.portPath);
            requirePort(list, tr("stepper"), r, row.portPath);
            // The three cells are read before they are compared, so an unreadable Start does not
            // hide problems in Step or Stop.
            const auto start =
                cellNumber(list, r, SettingKeys::start, tr("Start"), rowWhere, row.start);
            const auto step =
                cellNumber(list, r, SettingKeys::step, tr("Step"), rowWhere, row.step);
            const auto stop =
                cellNumber(list, r, SettingKeys::stop, tr("Stop"), rowWhere, row.stop);
            // Tested only when a number was read, so an empty Step gives one problem and not two.
            if (step && !(*step > 0.0f))
                add(list, r, SettingKeys::step,
                    tr("The Step of %1 must be above 0; it is “%2”.").arg(rowWhere, row.step.text));
            // Equal values are accepted: Start 5 with Stop 5 passes, Start 5 with Stop 3 is
            // refused. The problem is placed on the Stop cell, which is where the window marks it.
            if (start && stop && *stop < *start)
                add(list, r, SettingKeys::stop,
                    tr("The Stop of %1 lies below its Start.").arg(rowWhere));
        }
    }

    // Held by reference, so the reading must outlive this object.
    const SettingsReading& settings_;
    // Set only when both sides passed checkGrid; its sides are then at least 1, which keeps the
    // "side - 1" in coordinate messages from wrapping below 0.
    std::optional<std::pair<uint32_t, uint32_t>> gridSize_;
    std::vector<SettingProblem> problems_;
};

// Collects hints for one reading, and like Checker serves a single run(). It may be given settings
// that would be refused, so each hint checks for itself that the numbers it needs are present and
// usable.
class Hinter {
public:
    explicit Hinter(const SettingsReading& settings) : settings_(settings) {}

    std::vector<SettingProblem> run() {
        readAs({SettingKeys::stepsPerDay, -1, {}, tr("Steps per day")}, settings_.stepsPerDay);
        readAs({SettingKeys::runLength, -1, {}, tr("Run length")}, settings_.runLength);
        readAs({SettingKeys::reportStep, -1, {}, tr("Report step")}, settings_.reportStep);
        const SettingPair& grid = settings_.grid;
        // No test for braces is needed: without them both sides stay Empty, and readAs ignores
        // that kind.
        readAs({SettingKeys::dimensions, -1, {}, tr("The grid's width")}, grid.first);
        readAs({SettingKeys::dimensions, -1, {}, tr("The grid's height")}, grid.second);
        runHints();
        for (int r = 0; r < int(settings_.initializations.size()); ++r) {
            const auto& row = settings_.initializations[std::size_t(r)];
            const QString at = rowName(tr("initialization"), r, row.portPath);
            const QString list = SettingKeys::initializations;
            readAs({list, r, SettingKeys::coordinates, tr("The x coordinate of %1").arg(at)},
                   row.coordinates.first);
            readAs({list, r, SettingKeys::coordinates, tr("The y coordinate of %1").arg(at)},
                   row.coordinates.second);
            readAs({list, r, SettingKeys::value, tr("The Value of %1").arg(at)}, row.value);
        }
        for (int r = 0; r < int(settings_.steppers.size()); ++r) {
            const auto& row = settings_.steppers[std::size_t(r)];
            const QString at = rowName(tr("stepper"), r, row.portPath);
            const QString list = SettingKeys::steppers;
            readAs({list, r, SettingKeys::start, tr("The Start of %1").arg(at)}, row.start);
            readAs({list, r, SettingKeys::step, tr("The Step of %1").arg(at)}, row.step);
            readAs({list, r, SettingKeys::stop, tr("The Stop of %1").arg(at)}, row.stop);
        }
        return std::move(hints_);
    }

private:
    static QString rowName(const QString& name, int row, const QString& portPath) {
        const QString port = portPath.trimmed();
        const QString numbered = QStringLiteral("%1 %2").arg(name).arg(row + 1);
        return port.isEmpty() ? numbered : QStringLiteral("%1 (%2)").arg(numbered, port);
    }

    void readAs(const Field& field, const SettingNumber& value) {
        // A value that overflowed is left to the checker, as "is read as" would have no useful
        // number to show.
        if (value.kind != SettingNumber::Kind::NumberWithText || !std::isfinite(value.value))
            return;
        hints_.push_back({field.key, field.row, field.column,
                          tr("%1 “%2” is read as %3.")
                              .arg(field.name, value.text.trimmed(), floatText(value.value))});
    }

    void runHints() {
        const SettingNumber& runLength = settings_.runLength;
        const SettingNumber& stepsPerDay = settings_.stepsPerDay;
        const SettingNumber& reportStep = settings_.reportStep;
        // The hints below all need a usable run length. The negated >= also stops NaN, which fails
        // any ordered comparison.
        if (!runLength.hasNumber() || !(runLength.value >= 0.0f) || !std::isfinite(runLength.value))
            return;
        if (runLength.value == 0.0f)
            hints_.push_back({SettingKeys::runLength, -1, {}, tr("A run length of 0 runs 1 day.")});
        // The remaining hint compares two lengths in steps, so both factors must be finite and
        // above 0. The hint about a run length of 0 has already been added and stays.
        if (!stepsPerDay.hasNumber() || !reportStep.hasNumber() || !(stepsPerDay.value > 0.0f) ||
            !(reportStep.value > 0.0f) || !std::isfinite(stepsPerDay.value) ||
            !std::isfinite(reportStep.value))
            return;
        // Worked in double, so that two large floats do not overflow to infinity. A run length of
        // 2 at 24 steps per day gives 48 steps; a length of 0 counts as one day and gives 24.
        const double runSteps = daysRun(runLength.value) * double(stepsPerDay.value);
        // With a run of 48 steps, a report step of 48 gives no hint and one of 49 does.
        if (double(reportStep.value) > runSteps)
            hints_.push_back(
                {SettingKeys::reportStep,
                 -1,
                 {},
                 tr("Report step (%1) is longer than the run (%2): the run reports no rows.")
                     .arg(stepCount(double(reportStep.value)), stepCount(runSteps))});
    }

    const SettingsReading& settings_;
    std::vector<SettingProblem> hints_;
};

} // namespace

std::vector<SettingProblem> checkSettings(const SettingsReading& settings) {
    return Checker(settings).run();
}

std::vector<SettingProblem> checkSettings(const QVariantMap& settings) {
    // The temporary reading lives until the end of the full expression, so the reference inside
    // Checker holds while it runs; the returned problems own their strings.
    return checkSettings(SettingsReading::of(settings));
}

std::vector<SettingProblem> settingHints(const SettingsReading& settings) {
    return Hinter(settings).run();
}

std::optional<QString> fileNameProblem(const QString& path, const QString& what) {
    // The limits are the system's, in the bytes the file system is given.
    const QByteArray bytes = QFile::encodeName(path);
    // PATH_MAX counts the closing null byte, hence >= here and PATH_MAX - 1 in the message. With
    // 4096, the value on Linux, 4095 bytes pass and 4096 do not.
    if (bytes.size() >= PATH_MAX)
        return tr("%1 is %2 bytes long; the system takes paths of at most %3.")
            .arg(what)
            .arg(bytes.size())
            .arg(PATH_MAX - 1);
    // NAME_MAX does not count a null byte, so a part of exactly that length passes. A leading or
    // doubled slash yields empty parts, which are harmless here. The first part that is too long
    // ends the search.
    for (const QByteArray& part : bytes.split('/')) {
        if (part.size() > NAME_MAX)
            return tr("%1 holds a name of %2 bytes; the system takes names of at most %3.")
                .arg(what)
                .arg(part.size())
                .arg(NAME_MAX);
    }
    return std::nullopt;
}

std::vector<SettingProblem>
checkPortPaths(const QVariantMap& settings,
               const std::function<bool(const QString& path, const QString& listKey)>& isPort) {
    std::vector<SettingProblem> problems;
    for (QLatin1StringView list :
         {SettingKeys::outputs, SettingKeys::initializations, SettingKeys::steppers}) {
        const QString key = list;
        // Works on the raw record, not on a SettingsReading. A missing list becomes an empty one
        // and adds nothing.
        const QVariantList rows = settings.value(key).toList();
        for (int r = 0; r < rows.size(); ++r) {
            // Blank ports are passed over, since checkSettings deals with them. The path goes to
            // isPort as written, without trimming.
            const QString path = recordText(rows[r].toMap().value(SettingKeys::portPath));
            if (!path.trimmed().isEmpty() && !isPort(path, key))
                problems.push_back({key, r, SettingKeys::portPath,
                                    tr("The Port “%1” names no port of the model.").arg(path)});
        }
    }
    return problems;
}

} // namespace sorvane
