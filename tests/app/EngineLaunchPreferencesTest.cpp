// "Run the engine with": the controls show the saved preference, keep every change, and show the
// command line the next run will use.
#include "app/EngineLaunchPreferences.h"
#include "run/EngineLaunchSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Finds a control by its object name. A missing one is recorded as a failure but still returned as
// null, so callers must check before using it.
template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(EngineLaunchPreferences, ChangesAreKeptAndShownAsTheCommandLine) {
    // The preference is kept in QSettings beyond this test, so an earlier value would otherwise
    // decide which button starts out checked. The last line removes it again.
    QSettings().remove(QStringLiteral("EngineLaunch"));
    EngineLaunchPreferences preferences;
    auto* thisMachine = child<QRadioButton>(preferences, "thisMachineButton");
    auto* launchCommand = child<QRadioButton>(preferences, "launchCommandButton");
    auto* command = child<QLineEdit>(preferences, "launchCommandEdit");
    auto* processes = child<QSpinBox>(preferences, "processesBox");
    auto* hostFile = child<QLineEdit>(preferences, "hostFileEdit");
    auto* choose = child<QPushButton>(preferences, "chooseHostFileButton");
    auto* shown = child<QLabel>(preferences, "commandLineLabel");
    ASSERT_TRUE(thisMachine && launchCommand && command && processes && hostFile && choose &&
                shown);

    // This machine: the launch command's controls wait, the engine runs alone.
    EXPECT_TRUE(thisMachine->isChecked());
    for (QWidget* widget : std::initializer_list<QWidget*>{command, processes, hostFile, choose})
        EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(shown->text(), QStringLiteral("Runs: Tarnel DOCUMENT"));

    launchCommand->click();
    for (QWidget* widget : std::initializer_list<QWidget*>{command, processes, hostFile, choose})
        EXPECT_TRUE(widget->isEnabled());
    processes->setValue(8);
    // Typed key by key so that the field reacts as it does to a user; setText would not emit
    // textEdited.
    QTest::keyClicks(hostFile, QStringLiteral("hosts"));
    // With everything selected, the typed text replaces the present command instead of being added
    // to it.
    command->selectAll();
    QTest::keyClicks(command, QStringLiteral("mpirun --oversubscribe"));
    // The typed command keeps its own option and stays in front; 8 processes become -np 8 and the
    // host file becomes --hostfile hosts.
    EXPECT_EQ(shown->text().toStdString(),
              "Runs: mpirun --oversubscribe -np 8 --hostfile hosts -x TMPDIR Tarnel DOCUMENT");
    // Nothing was saved explicitly, so load() finds these values only if each change was kept as
    // it was made.
    EngineLaunch expected;
    expected.where = EngineLaunch::Where::LaunchCommand;
    expected.launchCommand = QStringLiteral("mpirun --oversubscribe");
    expected.processes = 8;
    expected.hostFile = QStringLiteral("hosts");
    // Compared as text first, so that a failure prints both commands in readable form.
    EXPECT_EQ(EngineLaunchSettings::load().launchCommand.toStdString(),
              expected.launchCommand.toStdString());
    EXPECT_EQ(EngineLaunchSettings::load(), expected);

    // A new panel shows what was kept.
    EngineLaunchPreferences again;
    EXPECT_EQ(again.launch(), expected);
    EXPECT_EQ(child<QLabel>(again, "commandLineLabel")->text(), shown->text());

    thisMachine->click();
    EXPECT_EQ(EngineLaunchSettings::load().where, EngineLaunch::Where::ThisMachine);
    EXPECT_FALSE(command->isEnabled());
    QSettings().remove(QStringLiteral("EngineLaunch"));
}

} // namespace
} // namespace sorvane::test
