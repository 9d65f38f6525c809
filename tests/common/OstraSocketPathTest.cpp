/*
 * Checks where the server socket is placed: in the runtime directory if that is private and leaves
 * room for the socket name, otherwise in the private directory, and nowhere if neither path fits.
 * The first tests pass both directories in as arguments, which lets them build each situation in a
 * scratch folder. The last two go through the environment instead, as a normal caller would.
 */
#include "common/OstraSocketPath.h"

#include "support/TestRuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sorvane;

namespace {

QString makeDirectory(const QString& path, int mode) {
    // mkpath creates with a mode cut down by the umask, so the chmod afterwards is what gives the
    // exact mode a case depends on.
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    return path;
}

// A directory whose path is `length` bytes long, under the temporary folder.
QString longDirectory(const QTemporaryDir& base, int length) {
    QString path = base.path() + QLatin1Char('/');
    // Fills up with one long name of at least one letter. A base path of 24 characters plus the
    // slash makes 25, so a length of 100 adds 75 letters. Characters equal bytes here as long as
    // the base path is ASCII.
    path += QString(std::max<qsizetype>(1, length - path.size()), QLatin1Char('d'));
    return makeDirectory(path, 0700);
}

TEST(OstraSocketPath, ChoosesTheRuntimeDirectoryWhenPrivateAndShortElseThePrivateOne) {
    // A fixed short place under /tmp, so that a long TMPDIR cannot push the cases that should fit
    // over the limit.
    QTemporaryDir scratch(QStringLiteral("/tmp/sorvane-path-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString runtime = makeDirectory(scratch.filePath(QStringLiteral("run")), 0700);
    const QString open = makeDirectory(scratch.filePath(QStringLiteral("open")), 0755);
    const QString privateDir = makeDirectory(scratch.filePath(QStringLiteral("private")), 0700);
    // 100 bytes would fit by themselves, but the 13 bytes of "/Ostra Server" bring the path to
    // 113, over 107. The limit applies to the whole socket path, not to the directory.
    const QString longRuntime = longDirectory(scratch, 100);
    const QString longPrivate = longDirectory(scratch, 150);
    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(runtime, link));
    struct Case {
        const char* name;
        QString runtime;
        QString privateDirectory;
        QString expected; // empty: refused
    };
    const QString socket = QStringLiteral("/Ostra Server");
    // An unsuitable runtime directory is passed over without an error as long as the private one
    // fits. The length of the private directory matters only once the runtime one has been passed
    // over.
    const Case cases[] = {
        {"runtime directory unset", QString(), privateDir, privateDir + socket},
        {"runtime directory private", runtime, privateDir, runtime + socket},
        {"runtime directory open to others", open, privateDir, privateDir + socket},
        {"runtime directory missing", scratch.filePath(QStringLiteral("gone")), privateDir,
         privateDir + socket},
        {"runtime directory a symbolic link", link, privateDir, privateDir + socket},
        {"runtime directory relative", QStringLiteral("run"), privateDir, privateDir + socket},
        {"runtime directory too long", longRuntime, privateDir, privateDir + socket},
        {"long private directory, short runtime one", runtime, longPrivate, runtime + socket},
        {"both too long", longRuntime, longPrivate, QString()},
        {"private directory too long, no runtime one", QString(), longPrivate, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto path = OstraSocketPath::choose(c.runtime, c.privateDirectory, &error);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(path.has_value());
            // A refusal has to tell the user both the limit that was exceeded and the variable
            // that can be set to get round it.
            EXPECT_TRUE(error.contains(QStringLiteral("more than the 107"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("XDG_RUNTIME_DIR")));
        } else {
            ASSERT_TRUE(path.has_value()) << error.toStdString();
            EXPECT_EQ(*path, c.expected);
            // Measured on the encoded file name, because the limit counts bytes and a QString
            // counts UTF-16 units.
            EXPECT_LE(QFile::encodeName(*path).size(), OstraSocketPath::maximumBytes);
        }
    }
}

TEST(OstraSocketPath, ASenderTriesTheRuntimeDirectoryThenThePrivateOne) {
    // Short whatever TMPDIR is, so that both places fit.
    QTemporaryDir scratch(QStringLiteral("/tmp/ostra-places-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    const QString privateDir = scratch.filePath(QStringLiteral("private"));
    for (const QString& d : {runtime, privateDir}) {
        ASSERT_TRUE(QDir().mkpath(d));
        // Owner-only permissions, the same as mode 0700.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString socket = QStringLiteral("/Ostra Server");
    // The order is part of the result: the runtime directory is tried first, matching the
    // preference of choose().
    EXPECT_EQ(OstraSocketPath::candidates(runtime, privateDir),
              (QStringList{runtime + socket, privateDir + socket}));
    EXPECT_EQ(OstraSocketPath::candidates(QString(), privateDir), QStringList{privateDir + socket});
    const QString longPrivate = longDirectory(scratch, 150);
    // A place whose path is too long drops out of the list and the other stays; the error below
    // comes when none is left.
    EXPECT_EQ(OstraSocketPath::candidates(runtime, longPrivate), QStringList{runtime + socket});
    QString error;
    EXPECT_TRUE(OstraSocketPath::candidates(QString(), longPrivate, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("more than the 107"))) << error.toStdString();
}

TEST(OstraSocketPath, ALongTemporaryDirectoryWithoutARuntimeOneIsRefusedClearly) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The directory really exists, so its length is what causes the refusal. The private directory
    // lies under the temporary folder and becomes too long along with it.
    const QString temporary = longDirectory(scratch, 150);
    const test::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temporary));
    const test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", {}, false);
    QString error;
    EXPECT_FALSE(OstraSocketPath::path(&error).has_value());
    EXPECT_TRUE(error.contains(temporary)) << error.toStdString();
}

TEST(OstraSocketPath, TheTestsRuntimeDirectoryIsUsedWhateverTheTemporaryOneIs) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Relies on the test program having set XDG_RUNTIME_DIR before this runs; without it the
    // comparison below would mean nothing.
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_EQ(OstraSocketPath::path(), runtime + QStringLiteral("/Ostra Server"));
}

} // namespace
