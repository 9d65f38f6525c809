#pragma once

#include "document/SettingNumber.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace sorvane {

// A pair setting such as "dimensions" or a row's "coordinates": "{ first, second }".
struct SettingPair {
    QString text;
    bool braced = false; // the text holds the opening brace the pair form begins with
    SettingNumber first;
    SettingNumber second;
};

// One typed reading of a document's settings, built from the record by the window, the batch
// tool and the engine alike. It keeps each value's text beside what it reads as, so that the
// rules over it (SettingsCheck) can name the field and quote the text.
struct SettingsReading {
    struct Output {
        QString portPath;
        QString outputPath;
    };
    struct Initialization {
        QString portPath;
        SettingPair coordinates;
        SettingNumber value;
    };
    struct Stepper {
        QString portPath;
        SettingNumber start;
        SettingNumber step;
        SettingNumber stop;
    };

    QString modelPath; // as written, not resolved
    QVariant startDayValue;
    QDateTime startDay; // invalid when the value is no date
    SettingNumber stepsPerDay;
    SettingNumber runLength;
    SettingNumber reportStep;
    SettingPair grid;
    std::vector<Output> outputs;
    std::vector<Initialization> initializations;
    std::vector<Stepper> steppers;

    static SettingsReading of(const QVariantMap& settings);
};

SettingPair readSettingPair(const QString& text);

} // namespace sorvane
