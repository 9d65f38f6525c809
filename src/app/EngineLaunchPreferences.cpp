/*
 * Edits how the engine is launched, in a group box that saves each change at once. The constructor
 * fills the fields from the stored settings; after that an edit goes through changed(), which
 * reads the fields with launch(), saves the result and calls refresh() for the enabled state and
 * the command line shown. There is no separate step to apply or discard the edits.
 */
#include "app/EngineLaunchPreferences.h"

#include "run/EngineLaunchSettings.h"
#include "run/EngineLocation.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace sorvane {

EngineLaunchPreferences::EngineLaunchPreferences(QWidget* parent)
    : QGroupBox(tr("Run the engine with"), parent) {
    setObjectName(QStringLiteral("engineLaunchPreferences"));
    // Both radio buttons have the same parent, which makes them exclusive: checking one unchecks
    // the other.
    thisMachine_ = new QRadioButton(tr("This machine"), this);
    thisMachine_->setObjectName(QStringLiteral("thisMachineButton"));
    launchCommand_ = new QRadioButton(tr("A launch command:"), this);
    launchCommand_->setObjectName(QStringLiteral("launchCommandButton"));
    command_ = new QLineEdit(this);
    command_->setObjectName(QStringLiteral("launchCommandEdit"));
    command_->setPlaceholderText(QStringLiteral("mpirun"));
    processes_ = new QSpinBox(this);
    processes_->setObjectName(QStringLiteral("processesBox"));
    processes_->setRange(1, int(EngineLaunch::maximumProcesses));
    hostFile_ = new QLineEdit(this);
    hostFile_->setObjectName(QStringLiteral("hostFileEdit"));
    hostFile_->setPlaceholderText(tr("none: this machine only"));
    hostFile_->setMinimumWidth(220);
    chooseHostFile_ = new QPushButton(tr("Choose\u2026"), this);
    chooseHostFile_->setObjectName(QStringLiteral("chooseHostFileButton"));
    commandLine_ = new QLabel(this);
    commandLine_->setObjectName(QStringLiteral("commandLineLabel"));
    commandLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    commandLine_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thisMachine_);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(launchCommand_);
    commandRow->addWidget(command_, 1);
    layout->addLayout(commandRow);
    auto* form = new QFormLayout;
    form->addRow(tr("Processes:"), processes_);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(hostFile_, 1);
    hostRow->addWidget(chooseHostFile_);
    form->addRow(tr("Host file:"), hostRow);
    layout->addLayout(form);
    layout->addWidget(commandLine_);

    // Filled before the signals are connected: setChecked() and setValue() can emit signals, and
    // changed() would then save the settings while later fields were still empty.
    display(EngineLaunchSettings::load());
    // Watching one button is enough, since it toggles whichever of the two is chosen.
    connect(thisMachine_, &QRadioButton::toggled, this, &EngineLaunchPreferences::changed);
    connect(command_, &QLineEdit::textEdited, this, &EngineLaunchPreferences::changed);
    connect(processes_, &QSpinBox::valueChanged, this, &EngineLaunchPreferences::changed);
    connect(hostFile_, &QLineEdit::textEdited, this, &EngineLaunchPreferences::changed);
    connect(chooseHostFile_, &QPushButton::clicked, this, &EngineLaunchPreferences::chooseHostFile);
}

EngineLaunch EngineLaunchPreferences::launch() const {
    EngineLaunch launch;
    // The other fields are read even when This machine is chosen and they are disabled, so their
    // values stay in the launch that is saved.
    launch.where = launchCommand_->isChecked() ? EngineLaunch::Where::LaunchCommand
                                               : EngineLaunch::Where::ThisMachine;
    launch.launchCommand = command_->text();
    // The box's lower limit of 1 means no negative number reaches the conversion to unsigned.
    launch.processes = uint32_t(processes_->value());
    launch.hostFile = hostFile_->text().trimmed();
    return launch;
}

void EngineLaunchPreferences::display(const EngineLaunch& launch) {
    (launch.where == EngineLaunch::Where::LaunchCommand ? launchCommand_ : thisMachine_)
        ->setChecked(true);
    command_->setText(launch.launchCommand);
    // The spin box holds the value within its range, so a stored 0 is shown as 1.
    processes_->setValue(int(launch.processes));
    hostFile_->setText(launch.hostFile);
    refresh(launch);
}

// Only what follows from the choice: the fields keep what is being typed, spaces and all.
void EngineLaunchPreferences::refresh(const EngineLaunch& launch) {
    const bool launched = launch.where == EngineLaunch::Where::LaunchCommand;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{command_, processes_, hostFile_, chooseHostFile_})
        widget->setEnabled(launched);
    // The word DOCUMENT takes the place of a real path, as the preferences belong to no particular
    // document.
    commandLine_->setText(tr("Runs: %1")
                              .arg(launch.shownCommandLine(EngineLocation::engineName(),
                                                           QStringLiteral("DOCUMENT"))));
}

void EngineLaunchPreferences::changed() {
    const EngineLaunch current = launch();
    EngineLaunchSettings::save(current);
    refresh(current);
}

void EngineLaunchPreferences::chooseHostFile() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Host File"), hostFile_->text());
    if (file.isEmpty())
        return;
    // setText() does not emit textEdited, so changed() has to be called by hand to save the new
    // path.
    hostFile_->setText(file);
    changed();
}

} // namespace sorvane
