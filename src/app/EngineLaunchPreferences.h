#pragma once

#include "run/EngineLaunch.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sorvane {

// "Run the engine with": this machine, or a launch command with a number of processes and an
// optional host file, shown as the command line it will run. Every change is kept at once in the
// application's settings, where the next run reads it.
class EngineLaunchPreferences : public QGroupBox {
    Q_OBJECT
public:
    explicit EngineLaunchPreferences(QWidget* parent = nullptr);

    EngineLaunch launch() const;

private:
    void display(const EngineLaunch& launch);
    void refresh(const EngineLaunch& launch);
    void changed();
    void chooseHostFile();

    QRadioButton* thisMachine_ = nullptr;
    QRadioButton* launchCommand_ = nullptr;
    QLineEdit* command_ = nullptr;
    QSpinBox* processes_ = nullptr;
    QLineEdit* hostFile_ = nullptr;
    QPushButton* chooseHostFile_ = nullptr;
    QLabel* commandLine_ = nullptr;
};

} // namespace sorvane
