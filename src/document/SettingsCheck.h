#pragma once

#include "document/SettingsReading.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace sorvane {

// One value a run would refuse, or one it takes in a way worth saying, and where it is: a setting
// ("runLength"), or a cell of a row of a set-up list ("steppers", row 0, "stop"). Other checks
// (of the files a run writes, of the model's ports) give problems of this same form, so that the
// window marks them, Run waits for them and the run refuses them in one way.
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
// tab, then the outputs, initializations and steppers): no model, an empty required value, a text
// with no number in it, a number beyond single precision, steps per day or a report step of 0 or
// below, a run length below 0, a report step that is not a whole number of steps, a start day that
// is no date of the years 1 to 9999 in UTC, a grid that is not whole numbers from 1, a cell
// coordinate outside the grid, a file name longer than the system allows, a stepper step of 0 or
// below or a stepper stop below its start. The window marks these, Run waits for them to go, and
// the batch tool and the engine refuse the first of them, in the same words.
std::vector<SettingProblem> checkSettings(const SettingsReading& settings);
std::vector<SettingProblem> checkSettings(const QVariantMap& settings);

// What a run takes in a way the user may not expect, without refusing it: a number followed by
// other text ("30 days" is read as 30), a run length of 0 (run as 1 day), a report step longer
// than the run (a run of no rows). The window shows them as hints and the engine says them in a
// warning line.
std::vector<SettingProblem> settingHints(const SettingsReading& settings);

// Why the system could not hold a file of this name: a part longer than NAME_MAX bytes or a path
// longer than PATH_MAX; nothing for a name it can hold. `what` names the field ("The Output file
// of output 1").
std::optional<QString> fileNameProblem(const QString& path, const QString& what);

// The rows whose port path names no port of the current model: `isPort(path, listKey)` says
// whether a path names a port that list may hold.
std::vector<SettingProblem>
checkPortPaths(const QVariantMap& settings,
               const std::function<bool(const QString& path, const QString& listKey)>& isPort);

} // namespace sorvane
