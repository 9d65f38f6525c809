#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace sorvane {

// One value a run would refuse, and where it is: a setting ("runLength"), or a cell of a row of
// a set-up list ("steppers", row 0, "stop").
struct SettingProblem {
    QString key;     // the setting's key, or the list's
    int row = -1;    // the row of the list, from 0; -1 for a setting
    QString column;  // the row key of the cell; empty for a setting
    QString message; // in the words the window shows, ending with one full stop

    bool isAt(const QString& atKey, int atRow = -1, const QString& atColumn = {}) const {
        return key == atKey && row == atRow && column == atColumn;
    }
};

// Every value of the settings a run refuses, in the order the window shows them (the settings
// tab, then the outputs, initializations and steppers): an empty required value, a number
// beyond single precision, steps per day, a run length or a report step of 0 or below, a report
// step that is not a whole number of steps or is longer than the run, a start day that is no
// date of the years 1 to 9999 in UTC, a stepper step of 0 or below or a stepper stop below its
// start. The window marks these and the run refuses the first of them, in the same words.
std::vector<SettingProblem> checkSettings(const QVariantMap& settings);

// The rows whose port path names no port of the current model: `isPort(path, listKey)` says
// whether a path names a port that list may hold.
std::vector<SettingProblem>
checkPortPaths(const QVariantMap& settings,
               const std::function<bool(const QString& path, const QString& listKey)>& isPort);

} // namespace sorvane
