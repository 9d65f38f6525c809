// Where the batch commands write: a regular file is replaced, a FIFO or a character device is
// written into as it stands, "-" is standard output, and a directory or a socket is refused by
// name and left as it was.
#include "BatchTestSupport.h"
#include "support/FifoReader.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::ExampleCopy;
using test::runBatch;

// Each kind has a branch in both switches of checkEveryTarget, one to set the target up and one to
// check it after the command. A new kind needs both, and a row in the table below.
enum class Target { RegularFile, FifoWithReader, NullDevice, Directory, Socket, StandardOutput };

struct TargetCase {
    // Shown with each failure through SCOPED_TRACE, to tell which target it belongs to.
    const char* name;
    Target target;
};

const TargetCase targets[] = {
    {"a regular file", Target::RegularFile},
    {"a FIFO with a reader", Target::FifoWithReader},
    {"/dev/null", Target::NullDevice},
    {"a directory", Target::Directory},
    {"a socket", Target::Socket},
    {"-", Target::StandardOutput},
};

// Runs `command` with FILE standing for a target of each kind and checks what became of it.
// `writtenText` is a piece of text the written file always holds.
void checkEveryTarget(const std::function<QStringList(const QString&)>& command,
                      const QByteArray& writtenText) {
    // A fatal assertion returns from this function, so the kinds after the failing one are not
    // tried.
    for (const TargetCase& c : targets) {
        SCOPED_TRACE(c.name);
        // A new folder for each kind, so nothing left by one can affect the next.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString path = scratch.filePath("out");
        // Declared outside the switch so that the reader or the socket is still there while the
        // command runs and its result is checked. Both are destroyed before the folder that holds
        // them.
        std::optional<test::FifoReader> reader;
        std::optional<test::BoundSocket> socket;
        QString target = path;
        switch (c.target) {
        case Target::RegularFile:
            break;
        case Target::FifoWithReader:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // The reader must be in place before the command starts, since opening a FIFO for
            // writing normally waits for one.
            reader.emplace(path);
            break;
        case Target::NullDevice:
            target = test::nullDeviceIn(scratch.path());
            break;
        case Target::Directory:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Target::Socket:
            socket.emplace(path);
            // The continue belongs to the loop, so this kind is passed over without a failure and
            // the next one is tried.
            if (socket->tooLong())
                continue; // a temporary folder too deep for a socket's name
            ASSERT_TRUE(socket->bound());
            break;
        case Target::StandardOutput:
            target = "-";
            break;
        }

        const BatchRun run = runBatch(command(target));
        struct stat after {};
        // lstat does not follow symbolic links, so the checks below see the target itself and a
        // link put in its place would not pass.
        const bool exists = ::lstat(QFile::encodeName(target).constData(), &after) == 0;
        switch (c.target) {
        case Target::RegularFile: {
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains(writtenText));
            break;
        }
        case Target::FifoWithReader:
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            EXPECT_TRUE(reader->finish().contains(writtenText));
            ASSERT_TRUE(exists);
            EXPECT_TRUE(S_ISFIFO(after.st_mode)); // written into, not replaced
            break;
        case Target::NullDevice:
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            ASSERT_TRUE(exists);
            EXPECT_TRUE(S_ISCHR(after.st_mode));
            break;
        case Target::Directory:
            EXPECT_EQ(run.exitCode, 1) << describe(run);
            // What counts is that the error names the path and gives the reason, whatever stands
            // between them.
            EXPECT_TRUE(run.err.contains(path + ": it is a directory") ||
                        run.err.contains(path + " it is a directory") ||
                        (run.err.contains(path) && run.err.contains("it is a directory")))
                << describe(run);
            EXPECT_TRUE(QFileInfo(path).isDir());
            // Nothing may have been written inside the directory either.
            EXPECT_TRUE(QDir(path).isEmpty());
            break;
        case Target::Socket:
            EXPECT_EQ(run.exitCode, 1) << describe(run);
            EXPECT_TRUE(run.err.contains(path) && run.err.contains("it is a socket"))
                << describe(run);
            ASSERT_TRUE(exists);
            EXPECT_TRUE(S_ISSOCK(after.st_mode));
            break;
        case Target::StandardOutput:
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            EXPECT_TRUE(run.out.toUtf8().contains(writtenText)) << describe(run);
            // What was written is all standard output holds: the note goes to standard error.
            EXPECT_FALSE(run.out.contains("Wrote")) << describe(run);
            // The dash must not have been taken as the name of a file.
            EXPECT_FALSE(QFile::exists(QDir::current().filePath("-")));
            break;
        }
    }
}

// The run comes first because export without --run reads the results of the last one. The text
// looked for is part of the CSV's header, so it does not depend on the values.
TEST(BatchOutputTargets, ExportCsv) {
    ExampleCopy examples;
    const QString document = examples.path("pump.sorvane");
    ASSERT_EQ(runBatch({"run", document}).exitCode, 0);
    checkEveryTarget(
        [&](const QString& target) {
            return QStringList{"export", document, "--csv", target};
        },
        "day,World/Pump/flow");
}

// With --run the engine's progress lines and the CSV could both go to standard output. The CSV
// must start at the first byte and the progress lines must turn up on standard error, or a program
// reading the output would get them mixed.
TEST(BatchOutputTargets, ExportWithRunSendsTheEngineLinesAwayFromACsvOnStandardOutput) {
    ExampleCopy examples;
    const BatchRun run = runBatch({"export", examples.path("pump.sorvane"), "--csv", "-", "--run"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.startsWith("/World/Pump/rate,day,")) << describe(run);
    EXPECT_FALSE(run.out.contains("Run 1 of")) << describe(run);
    EXPECT_TRUE(run.err.contains("Run 1 of")) << describe(run);
}

// No run is needed, as only the document itself is read and written again.
TEST(BatchOutputTargets, Resave) {
    ExampleCopy examples;
    const QString document = examples.path("pump.sorvane");
    checkEveryTarget(
        [&](const QString& target) {
            return QStringList{"resave", document, target};
        },
        "<ModelPath>");
}

TEST(BatchOutputTargets, HelpSaysWhereAFileMayPoint) {
    for (const char* command : {"export", "plot", "resave"}) {
        const BatchRun run = runBatch({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
        // found wherever the help text wraps.
        EXPECT_TRUE(run.out.simplified().contains("A FILE of - writes to standard output"))
            << describe(run);
        EXPECT_TRUE(run.out.simplified().contains("FIFO")) << describe(run);
    }
}

} // namespace
} // namespace sorvane
