// How the engine is launched: the program and arguments each launch preference gives, and the
// preference as the settings keep it.
#include "run/EngineLaunch.h"
#include "run/EngineLaunchSettings.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Describes a launch through a launcher command. Without a host file the command line carries no
// host file option.
EngineLaunch launchCommand(const QString& command, uint32_t processes,
                           const QString& hostFile = {}) {
    EngineLaunch launch;
    launch.where = EngineLaunch::Where::LaunchCommand;
    launch.launchCommand = command;
    launch.processes = processes;
    launch.hostFile = hostFile;
    return launch;
}

// A stand-in launcher on disk, which only has to be an executable file.
QString executable(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    writeTestFile(path, "#!/bin/sh\nexit 0\n");
    // The owner's execute bit is what lets the file pass as a launcher; a file without it is
    // refused as "not an executable".
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    return path;
}

TEST(EngineLaunchTest, ThisMachineStartsTheEngineItself) {
    // A default EngineLaunch uses no launcher, so the engine itself is the first word.
    const EngineLaunch alone;
    EXPECT_EQ(alone.commandLine(QStringLiteral("/opt/Tarnel"), QStringLiteral("/d/a.sorvane")),
              (QStringList{QStringLiteral("/opt/Tarnel"), QStringLiteral("/d/a.sorvane")}));
    // A document never saved gives no argument.
    EXPECT_EQ(alone.commandLine(QStringLiteral("/opt/Tarnel"), QString()),
              QStringList{QStringLiteral("/opt/Tarnel")});
    EXPECT_EQ(alone.shownCommandLine(QStringLiteral("Tarnel"), QStringLiteral("DOCUMENT")),
              QStringLiteral("Tarnel DOCUMENT"));
}

TEST(EngineLaunchTest, LaunchCommandsGiveTheLauncherItsWordsAndTheJobsShape) {
    QTemporaryDir dir;
    const QString mpirun = executable(dir, QStringLiteral("mpirun"));
    const QString srun = executable(dir, QStringLiteral("srun"));
    const QString hosts = dir.filePath(QStringLiteral("hosts"));
    // The host file has to exist, because a launch naming a missing one is refused.
    writeTestFile(hosts, "node1 slots=4\n");
    const QString engine = QStringLiteral("/opt/Tarnel");
    // The space in this path shows whether the document stays a single argument.
    const QString document = QStringLiteral("/d/a b.sorvane");
    struct Case {
        const char* name;
        EngineLaunch launch;
        QStringList expected;
        QString shown;
    };
    // The order is the launcher with its own words, the process count, the host file, then the
    // engine and document. Quotes in the command group a word and are then removed, so "tcp,self"
    // arrives bare. With mpirun, -x TMPDIR hands that environment variable on to the processes it
    // starts; srun gets no such option.
    const Case cases[] = {
        {"mpirun alone",
         launchCommand(mpirun, 8),
         {mpirun, "-np", "8", "-x", "TMPDIR", engine, document},
         mpirun + " -np 8 -x TMPDIR Tarnel DOCUMENT"},
        {"mpirun with its own words and a host file",
         launchCommand(mpirun + " --mca btl \"tcp,self\"", 2, hosts),
         {mpirun, "--mca", "btl", "tcp,self", "-np", "2", "--hostfile", hosts, "-x", "TMPDIR",
          engine, document},
         mpirun + " --mca btl tcp,self -np 2 --hostfile " + hosts + " -x TMPDIR Tarnel DOCUMENT"},
        {"srun names its options its own way",
         launchCommand(srun, 16, hosts),
         {srun, "-n", "16", "--nodefile", hosts, engine, document},
         srun + " -n 16 --nodefile " + hosts + " Tarnel DOCUMENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // A refused launch becomes an empty list, so the comparison fails and prints the error.
        // The bars keep word boundaries visible: a document path split at its space would show one
        // bar more.
        EXPECT_EQ(c.launch.commandLine(engine, document, &error)
                      .value_or(QStringList())
                      .join('|')
                      .toStdString(),
                  c.expected.join('|').toStdString())
            << error.toStdString();
        // The shown text keeps the launcher as it was typed: the bare mpirun further down stays
        // bare, with no lookup on PATH.
        EXPECT_EQ(c.launch.shownCommandLine(QStringLiteral("Tarnel"), QStringLiteral("DOCUMENT"))
                      .toStdString(),
                  c.shown.toStdString());
    }
    // A word the shell would split or interpret is shown quoted, and passed on as one word.
    EXPECT_EQ(launchCommand(QStringLiteral("mpirun"), 2)
                  .shownCommandLine(QStringLiteral("Tarnel"), document)
                  .toStdString(),
              "mpirun -np 2 -x TMPDIR Tarnel \"/d/a b.sorvane\"");
}

TEST(EngineLaunchTest, ALauncherNamedWithoutAPathIsFoundOnPathAndOnlyThen) {
    QTemporaryDir dir;
    executable(dir, QStringLiteral("fake-launcher"));
    // Kept so that it can be put back, since qputenv changes PATH for the whole process.
    const QByteArray path = qgetenv("PATH");
    // The temporary folder goes in front, and the rest of PATH stays searchable.
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);
    QString error;
    const auto found = launchCommand(QStringLiteral("fake-launcher"), 2)
                           .commandLine(QStringLiteral("T"), {}, &error);
    ASSERT_TRUE(found.has_value()) << error.toStdString();
    // The bare name is replaced by the full path of the file found.
    EXPECT_EQ(found->front(), dir.filePath(QStringLiteral("fake-launcher")));
    // With a path it is that file or nothing, whatever PATH holds.
    EXPECT_FALSE(launchCommand(QStringLiteral("./fake-launcher"), 2)
                     .commandLine(QStringLiteral("T"), {}, &error));
    // The folder holding fake-launcher is still on PATH here, so the refusal shows that a name
    // with a slash is not searched for there. The message repeats the command's word as typed.
    EXPECT_TRUE(error.contains(QStringLiteral("./fake-launcher"))) << error.toStdString();
    qputenv("PATH", path);
}

TEST(EngineLaunchTest, ALaunchThatCannotStartSaysWhy) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    writeTestFile(notExecutable, "text");
    struct Case {
        const char* name;
        EngineLaunch launch;
        // A piece of the expected message, enough to tell which check refused the launch.
        const char* reason;
    };
    // The cases about counts and the host file use sh, which is found on PATH, so the launcher
    // itself is not what stops them. The host file named in the last case is never written. "true;
    // mpirun" splits at the space, which leaves "true;" with its semicolon as the program to look
    // for.
    const Case cases[] = {
        {"empty command", launchCommand(QStringLiteral("  "), 2), "empty"},
        {"no such launcher", launchCommand(QStringLiteral("no-such-launcher-here"), 2), "PATH"},
        // Never a shell: a command separator is just part of a word that names no program.
        {"shell syntax", launchCommand(QStringLiteral("true; mpirun"), 2), "\"true;\""},
        {"not executable", launchCommand(notExecutable, 2), "not an executable"},
        {"no processes", launchCommand(QStringLiteral("sh"), 0), "processes"},
        {"too many processes", launchCommand(QStringLiteral("sh"), 5000), "processes"},
        {"missing host file",
         launchCommand(QStringLiteral("sh"), 2, dir.filePath(QStringLiteral("hosts"))),
         "host file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.launch.commandLine(QStringLiteral("/opt/Tarnel"), {}, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(EngineLaunchTest, ThePreferenceIsKeptInTheSettings) {
    // Removing the group drops all keys under it, so the first load finds nothing stored and must
    // give the defaults.
    QSettings().remove(QStringLiteral("EngineLaunch"));
    EXPECT_EQ(EngineLaunchSettings::load(), EngineLaunch());
    // Saving and loading look up neither the launcher nor the host file, so neither has to exist
    // here.
    const EngineLaunch launch =
        launchCommand(QStringLiteral("srun --mpi=pmix"), 12, QStringLiteral("/h/hosts"));
    EngineLaunchSettings::save(launch);
    EXPECT_EQ(EngineLaunchSettings::load(), launch);
    // A count out of range in the settings falls back to the default.
    QSettings().setValue(QStringLiteral("EngineLaunch/Processes"), 0);
    // The stored 0 lies below the smallest count allowed, so it is replaced on loading rather than
    // passed on to a launch that would be refused.
    EXPECT_EQ(EngineLaunchSettings::load().processes, EngineLaunch().processes);
    // Leaves no launch preference behind for whatever reads these settings next.
    QSettings().remove(QStringLiteral("EngineLaunch"));
}

} // namespace
} // namespace sorvane::test
