#include "document/SettingsCheck.h"

#include "common/NumberText.h"
#include "document/SettingsRecord.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <optional>

namespace sorvane {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SettingsCheck", text);
}

QString s(const char* text) {
    return QString::fromLatin1(text);
}

QString stepCount(double steps) {
    const QString number = QString::number(steps, 'g', 9);
    return steps == 1.0 ? tr("1 step") : tr("%1 steps").arg(number);
}

bool isEmptyValue(const QVariant& value) {
    return !value.isValid() || recordText(value).trimmed().isEmpty();
}

class Checker {
public:
    explicit Checker(const QVariantMap& settings) : settings_(settings) {}

    std::vector<SettingProblem> run() {
        checkStartDay();
        const auto stepsPerDay = positiveSetting(s("stepsPerDay"), tr("Steps per day"));
        const auto runLength = positiveSetting(s("runLength"), tr("Run length"));
        const auto reportStep = positiveSetting(s("reportStep"), tr("Report step"));
        if (reportStep)
            checkReportStep(*reportStep, stepsPerDay, runLength);
        checkOutputs();
        checkInitializations();
        checkSteppers();
        return std::move(problems_);
    }

private:
    void add(const QString& key, int row, const QString& column, const QString& message) {
        problems_.push_back({key, row, column, message});
    }

    void checkStartDay() {
        const QString key = s("startDay");
        const QVariant value = settings_.value(key);
        if (value.metaType().id() == QMetaType::QDateTime) {
            if (!isWritableDate(value.toDateTime()))
                add(key, -1, {}, tr("Start day must lie in the years 1 to 9999 in UTC."));
        } else if (isEmptyValue(value)) {
            add(key, -1, {}, tr("Start day is not set."));
        } else if (!dateFromText(value.toString()).isValid()) {
            add(key, -1, {},
                tr("Start day “%1” is not a date of the years 1 to 9999 in UTC.")
                    .arg(value.toString()));
        }
    }

    // A setting that must be a number above 0: its value when it is one.
    std::optional<float> positiveSetting(const QString& key, const QString& label) {
        const QVariant value = settings_.value(key);
        if (isEmptyValue(value)) {
            add(key, -1, {}, tr("%1 is empty.").arg(label));
            return std::nullopt;
        }
        const float number = recordNumber(value);
        if (!std::isfinite(number)) {
            add(key, -1, {},
                tr("%1 “%2” is beyond single precision.").arg(label, recordText(value)));
            return std::nullopt;
        }
        if (!(number > 0.0f)) {
            add(key, -1, {},
                tr("%1 must be a number above 0; it is “%2”.").arg(label, recordText(value)));
            return std::nullopt;
        }
        return number;
    }

    void checkReportStep(float reportStep, std::optional<float> stepsPerDay,
                         std::optional<float> runLength) {
        const QString key = s("reportStep");
        if (reportStep != std::floor(reportStep) || reportStep > float(1u << 28)) {
            add(key, -1, {},
                tr("Report step must be a whole number of steps; it is “%1”.")
                    .arg(recordText(settings_.value(key))));
            return;
        }
        if (!stepsPerDay || !runLength)
            return;
        const double runSteps = double(*runLength) * double(*stepsPerDay);
        if (double(reportStep) > runSteps)
            add(key, -1, {},
                tr("Report step (%1) is longer than the run (%2).")
                    .arg(stepCount(double(reportStep)), stepCount(runSteps)));
    }

    // The row's port path for messages, or nothing when it is empty.
    static QString where(const QString& rowName, int row, const Row& values) {
        const QString port = recordText(values.value(s("portPath"))).trimmed();
        const QString numbered = QStringLiteral("%1 %2").arg(rowName).arg(row + 1);
        return port.isEmpty() ? numbered : QStringLiteral("%1 (%2)").arg(numbered, port);
    }

    bool requirePort(const QString& list, const QString& rowName, int row, const Row& values) {
        if (!isEmptyValue(values.value(s("portPath"))))
            return true;
        add(list, row, s("portPath"), tr("The Port of %1 %2 is empty.").arg(rowName).arg(row + 1));
        return false;
    }

    // A number cell that must be filled and finite: its value when it is.
    std::optional<float> requireNumber(const QString& list, const QString& rowWhere, int row,
                                       const Row& values, const char* column,
                                       const QString& title) {
        const QVariant value = values.value(s(column));
        if (isEmptyValue(value)) {
            add(list, row, s(column), tr("The %1 of %2 is empty.").arg(title, rowWhere));
            return std::nullopt;
        }
        const float number = recordNumber(value);
        if (!std::isfinite(number)) {
            add(list, row, s(column),
                tr("The %1 of %2 is beyond single precision.").arg(title, rowWhere));
            return std::nullopt;
        }
        return number;
    }

    void checkOutputs() {
        const QString list = s("outputs");
        const QVariantList rows = settings_.value(list).toList();
        for (int r = 0; r < rows.size(); ++r) {
            const Row row = rows[r].toMap();
            // A row without a file only asks for nothing, and is passed over by the run.
            if (!isEmptyValue(row.value(s("outputPath"))))
                requirePort(list, tr("output"), r, row);
        }
    }

    void checkInitializations() {
        const QString list = s("initializations");
        const QVariantList rows = settings_.value(list).toList();
        for (int r = 0; r < rows.size(); ++r) {
            const Row row = rows[r].toMap();
            const QString rowWhere = where(tr("initialization"), r, row);
            requirePort(list, tr("initialization"), r, row);
            requireNumber(list, rowWhere, r, row, "value", tr("Value"));
        }
    }

    void checkSteppers() {
        const QString list = s("steppers");
        const QVariantList rows = settings_.value(list).toList();
        for (int r = 0; r < rows.size(); ++r) {
            const Row row = rows[r].toMap();
            const QString rowWhere = where(tr("stepper"), r, row);
            requirePort(list, tr("stepper"), r, row);
            const auto start = requireNumber(list, rowWhere, r, row, "start", tr("Start"));
            const auto step = requireNumber(list, rowWhere, r, row, "step", tr("Step"));
            const auto stop = requireNumber(list, rowWhere, r, row, "stop", tr("Stop"));
            if (step && !(*step > 0.0f))
                add(list, r, s("step"),
                    tr("The Step of %1 must be above 0; it is “%2”.")
                        .arg(rowWhere, recordText(row.value(s("step")))));
            if (start && stop && *stop < *start)
                add(list, r, s("stop"), tr("The Stop of %1 lies below its Start.").arg(rowWhere));
        }
    }

    const QVariantMap& settings_;
    std::vector<SettingProblem> problems_;
};

} // namespace

std::vector<SettingProblem> checkSettings(const QVariantMap& settings) {
    return Checker(settings).run();
}

std::vector<SettingProblem>
checkPortPaths(const QVariantMap& settings,
               const std::function<bool(const QString& path, const QString& listKey)>& isPort) {
    std::vector<SettingProblem> problems;
    for (const char* list : {"outputs", "initializations", "steppers"}) {
        const QString key = s(list);
        const QVariantList rows = settings.value(key).toList();
        for (int r = 0; r < rows.size(); ++r) {
            const QString path = recordText(rows[r].toMap().value(s("portPath")));
            if (!path.trimmed().isEmpty() && !isPort(path, key))
                problems.push_back({key, r, s("portPath"),
                                    tr("The Port “%1” names no port of the model.").arg(path)});
        }
    }
    return problems;
}

} // namespace sorvane
