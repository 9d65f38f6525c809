// A file a library writes by path, put in place whole: links, permissions, and what is left when
// the writer gives up.
#include "common/ReplacedByRename.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sorvane {
namespace {

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper alone; the calling test goes on and fails at its
    // later checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask keeps the set-user, set-group and sticky bits along with the permissions, so an
    // unexpected one shows up. stat follows links, so a link reports its target's mode.
    return status.st_mode & 07777;
}

TEST(ReplacedByRename, ANewFileGetsTheModeTheUmaskAllows) {
    QTemporaryDir dir;
    // The umask belongs to the whole process. It stays in force until commit() is done, and the
    // expected mode follows from it: 0666 without the bits of 027 is 0640.
    const mode_t old = ::umask(027);
    ReplacedByRename target(dir.filePath("new.nc"));
    QString error;
    ASSERT_TRUE(target.prepare(&error)) << error.toStdString();
    // Stands in for a library that opens the file itself and takes nothing but a path.
    write(target.temporaryPath(), "written");
    ASSERT_TRUE(target.commit(&error)) << error.toStdString();
    ::umask(old);
    EXPECT_EQ(contents(dir.filePath("new.nc")), "written");
    EXPECT_EQ(modeOf(dir.filePath("new.nc")), mode_t(0640));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.nc"});
}

TEST(ReplacedByRename, AnOldFileKeepsItsModeAndALinkStaysALink) {
    QTemporaryDir dir;
    write(dir.filePath("real.nc"), "old");
    // A mode that the usual umasks do not give a new file, so finding it afterwards shows that it
    // was carried over from the old one.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("real.nc")).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("real.nc"), dir.filePath("link.nc")));
    // Opened through the link: the new content must reach real.nc, where a plain rename onto
    // link.nc would replace the link itself.
    ReplacedByRename target(dir.filePath("link.nc"));
    QString error;
    ASSERT_TRUE(target.prepare(&error)) << error.toStdString();
    write(target.temporaryPath(), "new");
    ASSERT_TRUE(target.commit(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("link.nc")).isSymLink());
    EXPECT_EQ(contents(dir.filePath("real.nc")), "new");
    EXPECT_EQ(modeOf(dir.filePath("real.nc")), mode_t(0604));
}

TEST(ReplacedByRename, UncommittedTheOldFileStaysAndNothingIsLeft) {
    QTemporaryDir dir;
    write(dir.filePath("kept.nc"), "old");
    {
        // The inner block ends without commit(), so the destructor has run and cleaned up before
        // the folder is examined.
        ReplacedByRename target(dir.filePath("kept.nc"));
        ASSERT_TRUE(target.prepare(nullptr));
        write(target.temporaryPath(), "half of it");
    }
    EXPECT_EQ(contents(dir.filePath("kept.nc")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.nc"});
}

TEST(ReplacedByRename, AMissingFolderIsNamed) {
    ReplacedByRename target("/nonexistent-folder/out.nc");
    QString error;
    // The failure comes from prepare(), before a writer has spent any work, and the message gives
    // both the wanted path and the system's reason.
    EXPECT_FALSE(target.prepare(&error));
    EXPECT_TRUE(error.contains("/nonexistent-folder/out.nc")) << error.toStdString();
    EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
}

} // namespace
} // namespace sorvane
